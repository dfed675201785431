#include "protocol_printing/command_streams.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <string_view>

namespace tiklon::protocol_printing {
namespace {

using printing::mm_to_dots;

enum class Language { Zpl, Tspl, Epl, Cpcl };

int darkness(Language language, std::int32_t print_depth) {
    struct Row {
        int light, dark, normal;
    };
    static constexpr Row kRows[] = {{0, 8, 5}, {3, 12, 8}, {1, 3, 2}, {1, 3, 2}};
    const Row& row = kRows[static_cast<int>(language)];
    return print_depth == 7 ? row.light : print_depth == 15 ? row.dark : row.normal;
}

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
        for (const std::uint8_t byte : b) {
            out_.push_back(static_cast<std::uint8_t>(kDigits[byte >> 4]));
            out_.push_back(static_cast<std::uint8_t>(kDigits[byte & 15]));
        }
        return *this;
    }
    Writer& crlf() { return text("\r\n"); }

    Stream take() { return std::move(out_); }

private:
    Stream out_;
};

}  // namespace

Stream build_zpl_commands(const printing::Image& image, double label_width_mm,
                          double label_height_mm, double offset_x_mm, double offset_y_mm,
                          std::int32_t dpi, std::int32_t print_depth) {
    const auto bitmap = printing::image_to_monochrome_rows(image, false);
    const std::uint64_t total = bitmap.bytes_per_row * bitmap.rows;
    // The hex text alone is twice the bitmap; the command lines fit in 128 more bytes, and each
    // band's own two lines in 64.
    Writer w(2 * bitmap.data.size() + 128 + 64 * (bitmap.data.size() / kMaxGraphicFieldBytes));
    w.text("^XA").crlf();
    w.text("^MD").num(darkness(Language::Zpl, print_depth)).crlf();
    w.text("^PW").num(clamped(mm_to_dots(label_width_mm, dpi))).crlf();
    w.text("^LL").num(clamped(mm_to_dots(label_height_mm, dpi))).crlf();
    const std::int32_t x = clamped(mm_to_dots(offset_x_mm, dpi));
    const std::int32_t y = clamped(mm_to_dots(offset_y_mm, dpi));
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

fw::Result<Stream> build_tspl_commands(const printing::Image& image, double label_width_mm,
                                       double label_height_mm, double offset_x_mm,
                                       double offset_y_mm, std::int32_t dpi,
                                       std::int32_t print_depth) {
    const std::int32_t x = mm_to_dots(offset_x_mm, dpi);
    const std::int32_t y = mm_to_dots(offset_y_mm, dpi);
    const std::uint64_t width = image.width, height = image.height;
    if (width == 0 || height == 0) return fw::make_error("Invalid image size");

    // TSPL's own rows: a set bit is a light dot, and only grey above 128 is light.
    const std::uint64_t bytes_per_row = (width + 7) / 8;
    std::vector<std::uint8_t> rows(bytes_per_row * height, 0);
    const auto padding = static_cast<std::uint8_t>(width % 8 ? (1u << (8 - width % 8)) - 1 : 0);
    printing::for_each_grey_row(image, [&](std::uint32_t r, const std::uint8_t* grey) {
        std::uint8_t* row = rows.data() + r * bytes_per_row;
        for (std::uint64_t c = 0; c < width; ++c) {
            if (grey[c] > 128) row[c / 8] |= static_cast<std::uint8_t>(0x80u >> (c % 8));
        }
        row[bytes_per_row - 1] |= padding;
    });

    Writer w(rows.size() + 256);
    w.text("SIZE ").mm(label_width_mm).text(" mm,").mm(label_height_mm).text(" mm").crlf();
    w.text("GAP 2 mm, 0 mm").crlf();
    w.text("DIRECTION 1").crlf();
    w.text("REFERENCE 0, 0").crlf();
    w.text("SET TEAR ON").crlf();
    w.text("CLS").crlf();
    w.text("DENSITY ").num(darkness(Language::Tspl, print_depth)).crlf();
    w.text("SPEED 4").crlf();
    w.text("BITMAP ").num(clamped(x)).text(",").num(clamped(y)).text(",").num(bytes_per_row);
    w.text(",").num(height).text(",0,").bytes(rows);
    w.crlf().text("PRINT 1").crlf();
    return w.take();
}

Stream build_epl_commands(const printing::Image& image, double label_width_mm,
                          double label_height_mm, double offset_x_mm, double offset_y_mm,
                          std::int32_t dpi, std::int32_t print_depth) {
    const auto bitmap = printing::image_to_monochrome_rows(image, true);
    Writer w(bitmap.data.size() + 128);
    w.text("N").crlf();
    // EPL2 has no width in "Q": "q" sets it, and Q's second number is the gap between labels,
    // the same 2 mm the TSPL stream uses.
    w.text("q").num(clamped(mm_to_dots(label_width_mm, dpi))).crlf();
    w.text("Q").num(mm_to_dots(label_height_mm, dpi)).text(",").num(mm_to_dots(2.0, dpi)).crlf();
    w.text("D").num(darkness(Language::Epl, print_depth)).crlf();
    w.text("GW").num(clamped(mm_to_dots(offset_x_mm, dpi))).text(",");
    w.num(clamped(mm_to_dots(offset_y_mm, dpi))).text(",").num(bitmap.bytes_per_row).text(",");
    w.num(bitmap.rows).text(",").bytes(bitmap.data);
    w.crlf().text("P1").crlf();
    return w.take();
}

Stream build_cpcl_commands(const printing::Image& image, double label_height_mm,
                           double offset_x_mm, double offset_y_mm, std::int32_t dpi,
                           std::int32_t print_depth) {
    const auto bitmap = printing::image_to_monochrome_rows(image, false);
    Writer w(2 * bitmap.data.size() + 128);
    w.text("! 0 200 200 ").num(mm_to_dots(label_height_mm, dpi)).text(" 1").crlf();
    w.text("DENSITY ").num(darkness(Language::Cpcl, print_depth)).crlf();
    w.text("BITMAP ").num(clamped(mm_to_dots(offset_x_mm, dpi))).text(" ");
    w.num(clamped(mm_to_dots(offset_y_mm, dpi))).text(" ").num(bitmap.bytes_per_row * 8);
    w.text(" ").num(bitmap.rows).text(" ").hex(bitmap.data);
    w.crlf().text("PRINT").crlf();
    return w.take();
}

}  // namespace tiklon::protocol_printing
