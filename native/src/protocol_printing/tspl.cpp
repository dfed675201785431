/*
 * Writes one label as a TSPL command stream: set-up lines, then the packed bitmap as raw bytes,
 * then a print command. kTspl hands tspl_stream to build_commands, which print_label_protocol and
 * build_tspl_commands both go through.
 */
#include "protocol_printing/tspl.h"

namespace tiklon::protocol_printing {
namespace {

using printing::mm_to_dots;
using printing::PackedRows;

fw::Result<Stream> tspl_stream(PackedRows& rows, const LabelPlacement& at, std::int32_t dpi, int darkness) {
    if (rows.bytes_per_row() == 0 || rows.rows() == 0) return fw::make_error("Invalid image size");
    const std::int32_t x = mm_to_dots(at.offset_x_mm, dpi);
    const std::int32_t y = mm_to_dots(at.offset_y_mm, dpi);
    // The graphic goes out unencoded, so 50 bytes per row by 240 rows needs 12,000 bytes, and the
    // 256 covers the command lines.
    StreamWriter w(rows.bytes_per_row() * rows.rows() + 256);
    w.text("SIZE ").mm(at.width_mm).text(" mm,").mm(at.height_mm).text(" mm").crlf();
    w.text("GAP 2 mm, 0 mm").crlf();
    w.text("DIRECTION 1").crlf();
    w.text("REFERENCE 0, 0").crlf();
    w.text("SET TEAR ON").crlf();
    // CLS empties the printer's image buffer, so it must stay ahead of BITMAP.
    w.text("CLS").crlf();
    w.text("DENSITY ").num(darkness).crlf();
    w.text("SPEED 4").crlf();
    w.text("BITMAP ").num(clamped(x)).text(",").num(clamped(y)).text(",").num(rows.bytes_per_row());
    w.text(",").num(rows.rows()).text(",0,");
    if (auto written = w.rows(rows, rows.rows(), false); !written) return std::move(written).take_error();
    // One label per stream: print_label_protocol sends the stream again for each further copy.
    w.crlf().text("PRINT 1").crlf();
    return w.take();
}

}  // namespace

const PrinterLanguage kTspl{"TSPL", 3, 12, 8, {129, false}, tspl_stream};

fw::Result<Stream> build_tspl_commands(const printing::Image& image, double label_width_mm,
                                       double label_height_mm, double offset_x_mm, double offset_y_mm,
                                       std::int32_t dpi, std::int32_t print_depth) {
    return build_commands(kTspl, image, {label_width_mm, label_height_mm, offset_x_mm, offset_y_mm}, dpi, print_depth);
}

}  // namespace tiklon::protocol_printing
