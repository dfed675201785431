// A printer language: how a print request names it, its darkness for each print depth, how its
// graphic is packed into dots, and the builder of its stream. Each language is one file holding its
// builder and its row (zpl.cpp, tspl.cpp, ...); language_table.cpp lists them.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/result.h"
#include "printing/label_bitmap.h"
#include "protocol_printing/label_stream.h"

namespace tiklon::protocol_printing {

struct PrinterLanguage {
    std::string_view name;     // as a protocol names it, compared without regard to ASCII case
    int light, dark, normal;   // darkness for print depth 7, 15 and any other
    printing::DotRule dots;    // which bit a dot takes in the graphic
    // The stream of one label whose graphic is `rows`, written in one pass as the rows come; it
    // fails with the error of a row that does not come (a broken image), and then no stream is made.
    fw::Result<Stream> (*build)(printing::PackedRows& rows, const LabelPlacement& at, std::int32_t dpi,
                                int darkness);
};

// The darkness the language writes for a print depth: 7 light, 15 dark, anything else normal.
int darkness_for(const PrinterLanguage& language, std::int32_t print_depth);

// The language's stream for `rows`, packed by its dot rule.
fw::Result<Stream> build_commands(const PrinterLanguage& language, printing::PackedRows& rows,
                                  const LabelPlacement& at, std::int32_t dpi, std::int32_t print_depth);
// The same from a whole bitmap.
fw::Result<Stream> build_commands(const PrinterLanguage& language, const printing::MonochromeBitmap& bitmap,
                                  const LabelPlacement& at, std::int32_t dpi, std::int32_t print_depth);
// The same from an image, packed by the language's dot rule first.
fw::Result<Stream> build_commands(const PrinterLanguage& language, const printing::Image& image,
                                  const LabelPlacement& at, std::int32_t dpi, std::int32_t print_depth);

}  // namespace tiklon::protocol_printing
