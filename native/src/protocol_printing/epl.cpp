#include "protocol_printing/epl.h"

namespace tiklon::protocol_printing {
namespace {

using printing::mm_to_dots;
using printing::PackedRows;

fw::Result<Stream> epl_stream(PackedRows& rows, const LabelPlacement& at, std::int32_t dpi, int darkness) {
    StreamWriter w(rows.bytes_per_row() * rows.rows() + 128);
    w.text("N").crlf();
    // EPL2 has no width in "Q": "q" sets it, and Q's second number is the gap between labels,
    // the same 2 mm the TSPL stream uses.
    w.text("q").num(clamped(mm_to_dots(at.width_mm, dpi))).crlf();
    w.text("Q").num(mm_to_dots(at.height_mm, dpi)).text(",").num(mm_to_dots(2.0, dpi)).crlf();
    w.text("D").num(darkness).crlf();
    w.text("GW").num(clamped(mm_to_dots(at.offset_x_mm, dpi))).text(",");
    w.num(clamped(mm_to_dots(at.offset_y_mm, dpi))).text(",").num(rows.bytes_per_row()).text(",");
    w.num(rows.rows()).text(",");
    if (auto written = w.rows(rows, rows.rows(), false); !written) return std::move(written).take_error();
    w.crlf().text("P1").crlf();
    return w.take();
}

}  // namespace

const PrinterLanguage kEpl{"EPL", 1, 3, 2, {128, false}, epl_stream};

Stream build_epl_commands(const printing::Image& image, double label_width_mm, double label_height_mm,
                          double offset_x_mm, double offset_y_mm, std::int32_t dpi, std::int32_t print_depth) {
    return *build_commands(kEpl, image, {label_width_mm, label_height_mm, offset_x_mm, offset_y_mm}, dpi, print_depth);
}

}  // namespace tiklon::protocol_printing
