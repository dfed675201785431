// TSPL: the graphic as raw BITMAP bytes; a set bit is a light dot, and a grey of 128 is dark.
#pragma once

#include <cstdint>

#include "printing/image.h"
#include "protocol_printing/printer_language.h"

namespace tiklon::protocol_printing {

extern const PrinterLanguage kTspl;

// Fails with "Invalid image size" for an image without pixels.
fw::Result<Stream> build_tspl_commands(const printing::Image& image, double label_width_mm,
                                       double label_height_mm, double offset_x_mm, double offset_y_mm,
                                       std::int32_t dpi, std::int32_t print_depth);

}  // namespace tiklon::protocol_printing
