/*
 * Builds a CPCL label: the height, darkness and position come first, then the graphic as hex text,
 * and kCpcl ties this builder to its darkness numbers and dot rule.
 */
#include "protocol_printing/cpcl.h"

namespace tiklon::protocol_printing {
namespace {

using printing::mm_to_dots;
using printing::PackedRows;

fw::Result<Stream> cpcl_stream(PackedRows& rows, const LabelPlacement& at, std::int32_t dpi, int darkness) {
    // Each bitmap byte becomes two hex digits, hence the doubling.
    StreamWriter w(2 * rows.bytes_per_row() * rows.rows() + 128);
    w.text("! 0 200 200 ").num(mm_to_dots(at.height_mm, dpi)).text(" 1").crlf();
    w.text("DENSITY ").num(darkness).crlf();
    w.text("BITMAP ").num(clamped(mm_to_dots(at.offset_x_mm, dpi))).text(" ");
    w.num(clamped(mm_to_dots(at.offset_y_mm, dpi))).text(" ").num(rows.bytes_per_row() * 8);
    w.text(" ").num(rows.rows()).text(" ");
    if (auto written = w.rows(rows, rows.rows(), true); !written) return std::move(written).take_error();
    w.crlf().text("PRINT").crlf();
    return w.take();
}

}  // namespace

// Depth 7 writes darkness 1, depth 15 writes 3 and the rest 2.
const PrinterLanguage kCpcl{"CPCL", 1, 3, 2, {128, true}, cpcl_stream};

Stream build_cpcl_commands(const printing::Image& image, double label_height_mm, double offset_x_mm,
                           double offset_y_mm, std::int32_t dpi, std::int32_t print_depth) {
    // Reading the result unchecked relies on cpcl_stream failing only when a row does, which rows
    // of a packed bitmap do not.
    return *build_commands(kCpcl, image, {0, label_height_mm, offset_x_mm, offset_y_mm}, dpi, print_depth);
}

}  // namespace tiklon::protocol_printing
