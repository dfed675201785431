// ZPL: the graphic as ^GFA fields of upper-case hex text; a set bit is a dark dot. A graphic over
// 99,999 bytes goes in bands of whole rows, each with its own ^FO.
#pragma once

#include <cstdint>

#include "printing/image.h"
#include "protocol_printing/printer_language.h"

namespace tiklon::protocol_printing {

extern const PrinterLanguage kZpl;

// Never fails.
Stream build_zpl_commands(const printing::Image& image, double label_width_mm, double label_height_mm,
                          double offset_x_mm, double offset_y_mm, std::int32_t dpi, std::int32_t print_depth);

}  // namespace tiklon::protocol_printing
