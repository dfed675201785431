// EPL2: the graphic as raw GW bytes; a set bit is a light dot.
#pragma once

#include <cstdint>

#include "printing/image.h"
#include "protocol_printing/printer_language.h"

namespace tiklon::protocol_printing {

extern const PrinterLanguage kEpl;

// Never fails.
Stream build_epl_commands(const printing::Image& image, double label_width_mm, double label_height_mm,
                          double offset_x_mm, double offset_y_mm, std::int32_t dpi, std::int32_t print_depth);

}  // namespace tiklon::protocol_printing
