// Printer-language command streams that print one label holding the image as a one-bit graphic.
// Sizes and offsets are millimetres, turned into dots at `dpi`; `print_depth` picks the
// darkness: 7 light, 15 dark, anything else normal.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/result.h"
#include "printing/image.h"
#include "printing/label_bitmap.h"

namespace tiklon::protocol_printing {

using Stream = std::vector<std::uint8_t>;

enum class PrinterLanguage { Zpl, Tspl, Epl, Cpcl };

// Where the label's graphic goes: label size and the image's offset, in millimetres.
struct LabelPlacement {
    double width_mm = 0;  // not written by CPCL
    double height_mm = 0;
    double offset_x_mm = 0;
    double offset_y_mm = 0;
};

// How a language's graphic is packed: ZPL and CPCL set a bit for a dark dot (dark below 128),
// EPL2 for a light one, TSPL for a light one with 128 itself dark.
printing::DotRule dot_rule(PrinterLanguage language);

// The stream of one label whose graphic is `rows`, packed by the language's dot_rule, written in
// one pass as the rows come. TSPL fails with "Invalid image size" for a graphic without pixels;
// any language fails with the error of a row that does not come (a broken image), and then no
// stream is made.
fw::Result<Stream> build_commands(PrinterLanguage language, printing::PackedRows& rows, const LabelPlacement& at,
                                  std::int32_t dpi, std::int32_t print_depth);
// The same from a whole bitmap: only TSPL can fail.
fw::Result<Stream> build_commands(PrinterLanguage language, const printing::MonochromeBitmap& bitmap,
                                  const LabelPlacement& at, std::int32_t dpi, std::int32_t print_depth);

// The builders of an image: its bitmap packed by the language's rule, then build_commands.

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
