// Printer-language command streams that print one label holding the image as a one-bit graphic.
// Sizes and offsets are millimetres, turned into dots at `dpi`; `print_depth` picks the
// darkness: 7 light, 15 dark, anything else normal.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/result.h"
#include "printing/image.h"

namespace tiklon::protocol_printing {

using Stream = std::vector<std::uint8_t>;

Stream build_zpl_commands(const printing::Image& image, double label_width_mm,
                          double label_height_mm, double offset_x_mm, double offset_y_mm,
                          std::int32_t dpi, std::int32_t print_depth);

// Fails with "Invalid image size" for an image without pixels.
fw::Result<Stream> build_tspl_commands(const printing::Image& image, double label_width_mm,
                                       double label_height_mm, double offset_x_mm,
                                       double offset_y_mm, std::int32_t dpi,
                                       std::int32_t print_depth);

// EPL2.
Stream build_epl_commands(const printing::Image& image, double label_width_mm,
                          double label_height_mm, double offset_x_mm, double offset_y_mm,
                          std::int32_t dpi, std::int32_t print_depth);

// CPCL carries no label width.
Stream build_cpcl_commands(const printing::Image& image, double label_height_mm,
                           double offset_x_mm, double offset_y_mm, std::int32_t dpi,
                           std::int32_t print_depth);

}  // namespace tiklon::protocol_printing
