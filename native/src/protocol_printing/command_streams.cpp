/*
 * Turns a packed one-bit graphic into the command stream of one label. build_commands finds the
 * language's row in kLanguages, picks the darkness from it and calls its builder. The builder
 * writes the commands that state size and position, then pulls the rows forward once through
 * Writer and moves the finished buffer out. The entry points that take an image pack it first with
 * the same row's dot rule, so that the bits mean what the builder's commands expect.
 */
#include "protocol_printing/command_streams.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <string_view>

namespace tiklon::protocol_printing {
namespace {

using printing::mm_to_dots;

// Used where a negative number must not be written: an offset that comes to -12 dots is written as
// 0.
std::int32_t clamped(std::int32_t dots) { return std::max(dots, 0); }

// Counts bitmap bytes, not the hex digits that carry them, which are twice as many.
constexpr std::uint64_t kMaxGraphicFieldBytes = 99'999;

// Appends ASCII text and locale-independent numbers to a stream.
class Writer {
public:
    // The size is only an estimate that spares regrowth while rows are appended; a stream that
    // exceeds it still comes out whole.
    explicit Writer(std::size_t reserve) { out_.reserve(reserve); }

    Writer& text(std::string_view s) {
        out_.insert(out_.end(), s.begin(), s.end());
        return *this;
    }
    template <class Int>
    Writer& num(Int n) {
        // A 64-bit integer needs at most 20 characters with its sign, so the conversion cannot run
        // out of room and its error code is not read.
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
        out_.insert(out_.end(), buf, end);
        return *this;
    }
    // Fixed point with two decimals, rounded from the double's exact value.
    Writer& mm(double v) {
        // The largest double has 309 digits before the point; with sign, point and two decimals
        // that makes 313, so 400 is enough for any value.
        char buf[400];
        const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
        out_.insert(out_.end(), buf, res.ptr);
        return *this;
    }
    Writer& bytes(std::span<const std::uint8_t> b) {
        out_.insert(out_.end(), b.begin(), b.end());
        return *this;
    }
    // Two upper-case digits a byte, through a small buffer: the stream is never filled twice.
    Writer& hex(std::span<const std::uint8_t> b) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::uint8_t buffer[1024];
        while (!b.empty()) {
            // A pass takes at most 512 input bytes, which fill the 1024-byte buffer exactly. A
            // 1000-byte row takes two passes, 512 and then 488; an empty span writes nothing.
            const std::size_t n = std::min(b.size(), sizeof buffer / 2);
            for (std::size_t i = 0; i < n; ++i) {
                // The high half of the byte goes first: 0xA5 becomes "A" and then "5".
                buffer[2 * i] = static_cast<std::uint8_t>(kDigits[b[i] >> 4]);
                buffer[2 * i + 1] = static_cast<std::uint8_t>(kDigits[b[i] & 15]);
            }
            out_.insert(out_.end(), buffer, buffer + 2 * n);
            b = b.subspan(n);
        }
        return *this;
    }
    // The next `count` rows, each as it comes, raw or as hex text.
    fw::Result<void> rows(printing::PackedRows& from, std::uint64_t count, bool as_hex) {
        for (std::uint64_t r = 0; r < count; ++r) {
            auto row = from.next();
            // Earlier rows are already in the buffer at this point. The builders return the error
            // without calling take(), so the partial stream is dropped with the writer.
            if (!row) return std::move(row).take_error();
            as_hex ? hex(*row) : bytes(*row);
        }
        return fw::ok();
    }
    Writer& crlf() { return text("\r\n"); }

    // Moves the buffer out, so this has to be the last call on a writer.
    Stream take() { return std::move(out_); }

private:
    Stream out_;
};

using printing::PackedRows;

fw::Result<Stream> zpl_stream(PackedRows& rows, const LabelPlacement& at, std::int32_t dpi, int darkness) {
    const std::uint64_t bytes_per_row = rows.bytes_per_row(), row_count = rows.rows();
    const std::uint64_t total = bytes_per_row * row_count;
    // The hex text alone is twice the bitmap; the command lines fit in 128 more bytes, and each
    // band's own two lines in 64.
    Writer w(2 * total + 128 + 64 * (total / kMaxGraphicFieldBytes));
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
    // Rows written so far, which is also how many dots the next band lies below y. With 100 bytes
    // a row and 2000 rows the total is 200,000, so band_rows is 999 and the bands hold 999, 999
    // and 2 rows at y, y + 999 and y + 1998.
    std::uint64_t row = 0;
    // The body runs at least once, so a graphic without rows still gets one field with a count of
    // 0. A row width of 0 makes the total 0 as well, which keeps it away from the division above.
    do {
        const std::uint64_t band = std::min(band_rows, row_count - row);
        const std::uint64_t bytes = band * bytes_per_row;
        // The sum is made in 64 bits, so a large offset plus the row number cannot overflow.
        w.text("^FO").num(x).text(",").num(std::int64_t{y} + static_cast<std::int64_t>(row)).crlf();
        // Both counts are the band's size in bitmap bytes. Two rows of 100 bytes give
        // "^GFA,200,200,100," followed by 400 hex digits.
        w.text("^GFA,").num(bytes).text(",").num(bytes).text(",").num(bytes_per_row).text(",");
        if (auto written = w.rows(rows, band, true); !written) return std::move(written).take_error();
        w.crlf();
        row += band;
    } while (row < row_count);
    w.text("^PQ1").crlf();
    w.text("^XZ");
    return w.take();
}

fw::Result<Stream> tspl_stream(PackedRows& rows, const LabelPlacement& at, std::int32_t dpi, int darkness) {
    // Checked before a row is read. This is the one failure a builder raises itself; the others
    // come from the rows.
    if (rows.bytes_per_row() == 0 || rows.rows() == 0) return fw::make_error("Invalid image size");
    const std::int32_t x = mm_to_dots(at.offset_x_mm, dpi);
    const std::int32_t y = mm_to_dots(at.offset_y_mm, dpi);
    // The rows go out as raw bytes here, so the graphic takes its own size and not twice that, as
    // hex would.
    Writer w(rows.bytes_per_row() * rows.rows() + 256);
    w.text("SIZE ").mm(at.width_mm).text(" mm,").mm(at.height_mm).text(" mm").crlf();
    w.text("GAP 2 mm, 0 mm").crlf();
    w.text("DIRECTION 1").crlf();
    w.text("REFERENCE 0, 0").crlf();
    w.text("SET TEAR ON").crlf();
    w.text("CLS").crlf();
    w.text("DENSITY ").num(darkness).crlf();
    w.text("SPEED 4").crlf();
    // The graphic's width is given in bytes, not dots: a 400-dot row is written as 50. The
    // position is in dots, unlike SIZE, which is in millimetres.
    w.text("BITMAP ").num(clamped(x)).text(",").num(clamped(y)).text(",").num(rows.bytes_per_row());
    w.text(",").num(rows.rows()).text(",0,");
    // The raw bytes must follow the last comma directly and number exactly width times rows, since
    // they may contain any value, line ends included, and only the stated size tells where they
    // stop.
    if (auto written = w.rows(rows, rows.rows(), false); !written) return std::move(written).take_error();
    w.crlf().text("PRINT 1").crlf();
    return w.take();
}

fw::Result<Stream> epl_stream(PackedRows& rows, const LabelPlacement& at, std::int32_t dpi, int darkness) {
    Writer w(rows.bytes_per_row() * rows.rows() + 128);
    w.text("N").crlf();
    // EPL2 has no width in "Q": "q" sets it, and Q's second number is the gap between labels,
    // the same 2 mm the TSPL stream uses.
    w.text("q").num(clamped(mm_to_dots(at.width_mm, dpi))).crlf();
    w.text("Q").num(mm_to_dots(at.height_mm, dpi)).text(",").num(mm_to_dots(2.0, dpi)).crlf();
    w.text("D").num(darkness).crlf();
    // The order is x, y, bytes per row, rows and then the raw data. The first two are dots.
    w.text("GW").num(clamped(mm_to_dots(at.offset_x_mm, dpi))).text(",");
    w.num(clamped(mm_to_dots(at.offset_y_mm, dpi))).text(",").num(rows.bytes_per_row()).text(",");
    w.num(rows.rows()).text(",");
    if (auto written = w.rows(rows, rows.rows(), false); !written) return std::move(written).take_error();
    w.crlf().text("P1").crlf();
    return w.take();
}

fw::Result<Stream> cpcl_stream(PackedRows& rows, const LabelPlacement& at, std::int32_t dpi, int darkness) {
    Writer w(2 * rows.bytes_per_row() * rows.rows() + 128);
    w.text("! 0 200 200 ").num(mm_to_dots(at.height_mm, dpi)).text(" 1").crlf();
    w.text("DENSITY ").num(darkness).crlf();
    w.text("BITMAP ").num(clamped(mm_to_dots(at.offset_x_mm, dpi))).text(" ");
    // Bytes per row times 8 gives the width in dots, with the padding of the last byte included:
    // 50 bytes are written as 400.
    w.num(clamped(mm_to_dots(at.offset_y_mm, dpi))).text(" ").num(rows.bytes_per_row() * 8);
    w.text(" ").num(rows.rows()).text(" ");
    if (auto written = w.rows(rows, rows.rows(), true); !written) return std::move(written).take_error();
    w.crlf().text("PRINT").crlf();
    return w.take();
}

// One row per language, in the order of PrinterLanguage: a new language is one builder and one row.
struct LanguageRow {
    int light, dark, normal;  // darkness for print depth 7, 15 and any other
    // A dot is dark below the first number, and the second tells whether a set bit means dark.
    // TSPL's {129, false} therefore makes a grey of 128 dark and leaves its bit clear, while EPL's
    // {128, false} makes it light and sets the bit.
    printing::DotRule dots;
    fw::Result<Stream> (*build)(PackedRows&, const LabelPlacement&, std::int32_t dpi, int darkness);
};
// The enum's value is the index, so a row out of place would compile and then send one language's
// commands under another's name.
constexpr LanguageRow kLanguages[] = {
    {0, 8, 5, {128, true}, zpl_stream},
    {3, 12, 8, {129, false}, tspl_stream},
    {1, 3, 2, {128, false}, epl_stream},
    {1, 3, 2, {128, true}, cpcl_stream},
};

// The value must be one of the enumerators, because it indexes the table directly.
const LanguageRow& row_of(PrinterLanguage language) { return kLanguages[static_cast<int>(language)]; }

// Takes the stream out of the result without checking it. That holds because rows of a bitmap in
// memory do not fail and the builders used here have no failure of their own; TSPL has one and
// must not come through here.
Stream of_image(PrinterLanguage language, const printing::Image& image, const LabelPlacement& at, std::int32_t dpi,
                std::int32_t depth) {
    return *build_commands(language, printing::pack_bitmap(image, dot_rule(language)), at, dpi, depth);
}

}  // namespace

printing::DotRule dot_rule(PrinterLanguage language) { return row_of(language).dots; }

fw::Result<Stream> build_commands(PrinterLanguage language, printing::PackedRows& rows, const LabelPlacement& at,
                                  std::int32_t dpi, std::int32_t print_depth) {
    const LanguageRow& row = row_of(language);
    // With ZPL, depth 7 gives 0, depth 15 gives 8, and 10 or any other depth gives 5.
    const int darkness = print_depth == 7 ? row.light : print_depth == 15 ? row.dark : row.normal;
    return row.build(rows, at, dpi, darkness);
}

fw::Result<Stream> build_commands(PrinterLanguage language, const printing::MonochromeBitmap& bitmap,
                                  const LabelPlacement& at, std::int32_t dpi, std::int32_t print_depth) {
    // The bitmap outlives this adapter even when the caller passed a temporary, which lasts until
    // the caller's whole expression ends.
    printing::BitmapRows rows(bitmap);
    return build_commands(language, rows, at, dpi, print_depth);
}

Stream build_zpl_commands(const printing::Image& image, double label_width_mm, double label_height_mm,
                          double offset_x_mm, double offset_y_mm, std::int32_t dpi, std::int32_t print_depth) {
    return of_image(PrinterLanguage::Zpl, image, {label_width_mm, label_height_mm, offset_x_mm, offset_y_mm}, dpi,
                    print_depth);
}

fw::Result<Stream> build_tspl_commands(const printing::Image& image, double label_width_mm, double label_height_mm,
                                       double offset_x_mm, double offset_y_mm, std::int32_t dpi,
                                       std::int32_t print_depth) {
    // The result is passed on as it is, so an image without pixels reaches the caller as an error.
    return build_commands(PrinterLanguage::Tspl, printing::pack_bitmap(image, dot_rule(PrinterLanguage::Tspl)),
                          {label_width_mm, label_height_mm, offset_x_mm, offset_y_mm}, dpi, print_depth);
}

Stream build_epl_commands(const printing::Image& image, double label_width_mm, double label_height_mm,
                          double offset_x_mm, double offset_y_mm, std::int32_t dpi, std::int32_t print_depth) {
    return of_image(PrinterLanguage::Epl, image, {label_width_mm, label_height_mm, offset_x_mm, offset_y_mm}, dpi,
                    print_depth);
}

Stream build_cpcl_commands(const printing::Image& image, double label_height_mm, double offset_x_mm,
                           double offset_y_mm, std::int32_t dpi, std::int32_t print_depth) {
    // The width of 0 is a filler: cpcl_stream does not read width_mm.
    return of_image(PrinterLanguage::Cpcl, image, {0, label_height_mm, offset_x_mm, offset_y_mm}, dpi, print_depth);
}

}  // namespace tiklon::protocol_printing
