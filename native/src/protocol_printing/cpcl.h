// CPCL: the graphic as BITMAP hex text; a set bit is a dark dot. CPCL carries no label width.
#pragma once

#include <cstdint>

#include "printing/image.h"
#include "protocol_printing/printer_language.h"

namespace tiklon::protocol_printing {

extern const PrinterLanguage kCpcl;

// Never fails.
Stream build_cpcl_commands(const printing::Image& image, double label_height_mm, double offset_x_mm,
                           double offset_y_mm, std::int32_t dpi, std::int32_t print_depth);

}  // namespace tiklon::protocol_printing
