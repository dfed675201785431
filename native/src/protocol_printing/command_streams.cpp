#include "protocol_printing/command_streams.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <string_view>

namespace tiklon::protocol_printing {
namespace {

using printing::mm_to_dots;

std::int32_t clamped(std::int32_t dots) { return std::max(dots, 0); }

constexpr std::uint64_t kMaxGraphicFieldBytes = 99'999;

// Appends ASCII text and locale-independent numbers to a stream.
class Writer {
public:
    explicit Writer(std::size_t reserve) { out_.reserve(reserve); }

    Writer& text(std::string_view s) {
        out_.insert(out_.end(), s.begin(), s.end());
        return *this;
    }
    template <class Int>
    Writer& num(Int n) {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
        out_.insert(out_.end(), buf, end);
        return *this;
    }
    // Fixed point with two decimals, rounded from the double's exact value.
    Writer& mm(double v) {
        char buf[400];
        const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
        out_.insert(out_.end(), buf, res.ptr);
        return *this;
    }
    Writer& bytes(const std::vector<std::uint8_t>& b) {
        out_.insert(out_.end(), b.begin(), b.end());
        return *this;
    }
    Writer& hex(std::span<const std::uint8_t> b) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        const std::size_t at = out_.size();
        out_.resize(at + 2 * b.size());
        std::uint8_t* p = out_.data() + at;
        for (const std::uint8_t byte : b) {
            *p++ = static_cast<std::uint8_t>(kDigits[byte >> 4]);
            *p++ = static_cast<std::uint8_t>(kDigits[byte & 15]);
        }
        return *this;
    }
    Writer& crlf() { return text("\r\n"); }

    Stream take() { return std::move(out_); }

private:
    Stream out_;
};

using printing::MonochromeBitmap;

fw::Result<Stream> zpl_stream(const MonochromeBitmap& bitmap, const LabelPlacement& at, std::int32_t dpi, int darkness) {
    const std::uint64_t total = bitmap.bytes_per_row * bitmap.rows;
    // The hex text alone is twice the bitmap; the command lines fit in 128 more bytes, and each
    // band's own two lines in 64.
    Writer w(2 * bitmap.data.size() + 128 + 64 * (bitmap.data.size() / kMaxGraphicFieldBytes));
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
        total <= kMaxGraphicFieldBytes ? bitmap.rows : std::max<std::uint64_t>(1, kMaxGraphicFieldBytes / bitmap.bytes_per_row);
    std::uint64_t row = 0;
    do {
        const std::uint64_t rows = std::min(band_rows, bitmap.rows - row);
        const std::uint64_t bytes = rows * bitmap.bytes_per_row;
        w.text("^FO").num(x).text(",").num(std::int64_t{y} + static_cast<std::int64_t>(row)).crlf();
        w.text("^GFA,").num(bytes).text(",").num(bytes).text(",").num(bitmap.bytes_per_row).text(",");
        w.hex(std::span(bitmap.data).subspan(row * bitmap.bytes_per_row, bytes)).crlf();
        row += rows;
    } while (row < bitmap.rows);
    w.text("^PQ1").crlf();
    w.text("^XZ");
    return w.take();
}

fw::Result<Stream> tspl_stream(const MonochromeBitmap& bitmap, const LabelPlacement& at, std::int32_t dpi,
                               int darkness) {
    if (bitmap.bytes_per_row == 0 || bitmap.rows == 0) return fw::make_error("Invalid image size");
    const std::int32_t x = mm_to_dots(at.offset_x_mm, dpi);
    const std::int32_t y = mm_to_dots(at.offset_y_mm, dpi);
    Writer w(bitmap.data.size() + 256);
    w.text("SIZE ").mm(at.width_mm).text(" mm,").mm(at.height_mm).text(" mm").crlf();
    w.text("GAP 2 mm, 0 mm").crlf();
    w.text("DIRECTION 1").crlf();
    w.text("REFERENCE 0, 0").crlf();
    w.text("SET TEAR ON").crlf();
    w.text("CLS").crlf();
    w.text("DENSITY ").num(darkness).crlf();
    w.text("SPEED 4").crlf();
    w.text("BITMAP ").num(clamped(x)).text(",").num(clamped(y)).text(",").num(bitmap.bytes_per_row);
    w.text(",").num(bitmap.rows).text(",0,").bytes(bitmap.data);
    w.crlf().text("PRINT 1").crlf();
    return w.take();
}

fw::Result<Stream> epl_stream(const MonochromeBitmap& bitmap, const LabelPlacement& at, std::int32_t dpi, int darkness) {
    Writer w(bitmap.data.size() + 128);
    w.text("N").crlf();
    // EPL2 has no width in "Q": "q" sets it, and Q's second number is the gap between labels,
    // the same 2 mm the TSPL stream uses.
    w.text("q").num(clamped(mm_to_dots(at.width_mm, dpi))).crlf();
    w.text("Q").num(mm_to_dots(at.height_mm, dpi)).text(",").num(mm_to_dots(2.0, dpi)).crlf();
    w.text("D").num(darkness).crlf();
    w.text("GW").num(clamped(mm_to_dots(at.offset_x_mm, dpi))).text(",");
    w.num(clamped(mm_to_dots(at.offset_y_mm, dpi))).text(",").num(bitmap.bytes_per_row).text(",");
    w.num(bitmap.rows).text(",").bytes(bitmap.data);
    w.crlf().text("P1").crlf();
    return w.take();
}

fw::Result<Stream> cpcl_stream(const MonochromeBitmap& bitmap, const LabelPlacement& at, std::int32_t dpi, int darkness) {
    Writer w(2 * bitmap.data.size() + 128);
    w.text("! 0 200 200 ").num(mm_to_dots(at.height_mm, dpi)).text(" 1").crlf();
    w.text("DENSITY ").num(darkness).crlf();
    w.text("BITMAP ").num(clamped(mm_to_dots(at.offset_x_mm, dpi))).text(" ");
    w.num(clamped(mm_to_dots(at.offset_y_mm, dpi))).text(" ").num(bitmap.bytes_per_row * 8);
    w.text(" ").num(bitmap.rows).text(" ").hex(bitmap.data);
    w.crlf().text("PRINT").crlf();
    return w.take();
}

// One row per language, in the order of PrinterLanguage: a new language is one builder and one row.
struct LanguageRow {
    int light, dark, normal;  // darkness for print depth 7, 15 and any other
    printing::DotRule dots;
    fw::Result<Stream> (*build)(const MonochromeBitmap&, const LabelPlacement&, std::int32_t dpi, int darkness);
};
constexpr LanguageRow kLanguages[] = {
    {0, 8, 5, {128, true}, zpl_stream},
    {3, 12, 8, {129, false}, tspl_stream},
    {1, 3, 2, {128, false}, epl_stream},
    {1, 3, 2, {128, true}, cpcl_stream},
};

const LanguageRow& row_of(PrinterLanguage language) { return kLanguages[static_cast<int>(language)]; }

Stream of_image(PrinterLanguage language, const printing::Image& image, const LabelPlacement& at, std::int32_t dpi,
                std::int32_t depth) {
    return *build_commands(language, printing::pack_bitmap(image, dot_rule(language)), at, dpi, depth);
}

}  // namespace

printing::DotRule dot_rule(PrinterLanguage language) { return row_of(language).dots; }

fw::Result<Stream> build_commands(PrinterLanguage language, const printing::MonochromeBitmap& bitmap,
                                  const LabelPlacement& at, std::int32_t dpi, std::int32_t print_depth) {
    const LanguageRow& row = row_of(language);
    const int darkness = print_depth == 7 ? row.light : print_depth == 15 ? row.dark : row.normal;
    return row.build(bitmap, at, dpi, darkness);
}

Stream build_zpl_commands(const printing::Image& image, double label_width_mm, double label_height_mm,
                          double offset_x_mm, double offset_y_mm, std::int32_t dpi, std::int32_t print_depth) {
    return of_image(PrinterLanguage::Zpl, image, {label_width_mm, label_height_mm, offset_x_mm, offset_y_mm}, dpi,
                    print_depth);
}

fw::Result<Stream> build_tspl_commands(const printing::Image& image, double label_width_mm, double label_height_mm,
                                       double offset_x_mm, double offset_y_mm, std::int32_t dpi,
                                       std::int32_t print_depth) {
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
    return of_image(PrinterLanguage::Cpcl, image, {0, label_height_mm, offset_x_mm, offset_y_mm}, dpi, print_depth);
}

}  // namespace tiklon::protocol_printing
