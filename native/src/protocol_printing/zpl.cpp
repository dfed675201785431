#include "protocol_printing/zpl.h"

namespace tiklon::protocol_printing {
namespace {

using printing::mm_to_dots;
using printing::PackedRows;

constexpr std::uint64_t kMaxGraphicFieldBytes = 99'999;

fw::Result<Stream> zpl_stream(PackedRows& rows, const LabelPlacement& at, std::int32_t dpi, int darkness) {
    const std::uint64_t bytes_per_row = rows.bytes_per_row(), row_count = rows.rows();
    const std::uint64_t total = bytes_per_row * row_count;
    // The hex text alone is twice the bitmap; the command lines fit in 128 more bytes, and each
    // band's own two lines in 64.
    StreamWriter w(2 * total + 128 + 64 * (total / kMaxGraphicFieldBytes));
    w.text("^XA").crlf();
    w.text("^MD").num(darkness).crlf();
    w.text("^PW").num(clamped(mm_to_dots(at.width_mm, dpi))).crlf();
    w.text("^LL").num(clamped(mm_to_dots(at.height_mm, dpi))).crlf();
    const std::int32_t x = clamped(mm_to_dots(at.offset_x_mm, dpi));
    const std::int32_t y = clamped(mm_to_dots(at.offset_y_mm, dpi));
    // A graphic field takes at most kMaxGraphicFieldBytes (a printer cuts a larger count down to
    // that and drops the rest): a larger bitmap goes in bands of whole rows, each at its own y.
    // A row wider than a field (over 799,992 dots) still goes whole, one to a band.
    const std::uint64_t band_rows =
        total <= kMaxGraphicFieldBytes ? row_count : std::max<std::uint64_t>(1, kMaxGraphicFieldBytes / bytes_per_row);
    std::uint64_t row = 0;
    do {
        const std::uint64_t band = std::min(band_rows, row_count - row);
        const std::uint64_t bytes = band * bytes_per_row;
        w.text("^FO").num(x).text(",").num(std::int64_t{y} + static_cast<std::int64_t>(row)).crlf();
        w.text("^GFA,").num(bytes).text(",").num(bytes).text(",").num(bytes_per_row).text(",");
        if (auto written = w.rows(rows, band, true); !written) return std::move(written).take_error();
        w.crlf();
        row += band;
    } while (row < row_count);
    w.text("^PQ1").crlf();
    w.text("^XZ");
    return w.take();
}

}  // namespace

const PrinterLanguage kZpl{"ZPL", 0, 8, 5, {128, true}, zpl_stream};

Stream build_zpl_commands(const printing::Image& image, double label_width_mm, double label_height_mm,
                          double offset_x_mm, double offset_y_mm, std::int32_t dpi, std::int32_t print_depth) {
    return *build_commands(kZpl, image, {label_width_mm, label_height_mm, offset_x_mm, offset_y_mm}, dpi, print_depth);
}

}  // namespace tiklon::protocol_printing
