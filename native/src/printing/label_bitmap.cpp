#include "printing/label_bitmap.h"

#include <bit>
#include <cstring>
#include <vector>

namespace tiklon::printing {
namespace {

// Bit 7 of each of the eight bytes of `v` set where that byte is at least t, with 256 - t in
// every byte of `c` (t = 1 … 255): the carry out of each byte's sum with 256 - t, worked out
// without letting any carry pass from one byte to the next.
std::uint64_t at_least(std::uint64_t v, std::uint64_t c) {
    constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7FULL, kHigh = 0x8080808080808080ULL;
    const std::uint64_t low_sums = (v & kLow) + (c & kLow);  // carries into bit 7 of each byte
    return ((v & c) | ((v ^ c) & low_sums)) & kHigh;
}

// The bit-7 flags of eight bytes loaded from memory in one byte, the first byte's in bit 7: each
// flag lands on its own bit of the top byte of the product, and no two terms meet.
std::uint8_t gather(std::uint64_t flags) {
    return static_cast<std::uint8_t>(((flags >> 7) * 0x8040201008040201ULL) >> 56);
}

// A row of grey values to its bits: eight pixels a step, then the rest one by one. `out` is
// (width + 7) / 8 bytes; the padding bits past the width are left clear.
void pack_grey_row(const std::uint8_t* grey, std::uint64_t width, DotRule rule, std::uint8_t* out) {
    std::uint64_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t c = 0x0101010101010101ULL * (256u - rule.dark_below);
        for (; x + 8 <= width; x += 8) {
            std::uint64_t v;
            std::memcpy(&v, grey + x, 8);
            const std::uint8_t light = rule.dark_below == 0 ? 0xFF : gather(at_least(v, c));
            out[x / 8] = rule.set_dark ? static_cast<std::uint8_t>(~light) : light;
        }
    }
    for (; x < width; ++x) {
        const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
        if (x % 8 == 0) out[x / 8] = 0;
        if ((grey[x] < rule.dark_below) == rule.set_dark) out[x / 8] |= bit;
    }
}

// What a row's last byte is ORed with: its padding bits past `width` take the light value, a set
// bit where set bits mark light dots.
std::uint8_t padding_mask(std::uint64_t width, DotRule rule) {
    if (rule.set_dark || width % 8 == 0) return 0;
    return static_cast<std::uint8_t>((1u << (8 - width % 8)) - 1);
}

// Packs rows into a bitmap allocated once at its full size, each row as it comes.
class Packer {
public:
    // `width` x `height` are the source's; the bitmap is turned when asked.
    Packer(MonochromeBitmap& bitmap, std::uint64_t width, std::uint64_t height, DotRule rule, bool turn)
        : bitmap_(bitmap), width_(width), height_(height), rule_(rule), turn_(turn) {
        const std::uint64_t out_width = turn ? height : width;
        bitmap_.bytes_per_row = (out_width + 7) / 8;
        bitmap_.rows = turn ? width : height;
    }

    static std::uint64_t size_of(std::uint64_t width, std::uint64_t height, bool turn) {
        return ((turn ? height : width) + 7) / 8 * (turn ? width : height);
    }

    void allocate() { bitmap_.data.assign(bitmap_.bytes_per_row * bitmap_.rows, 0); }

    // Row `y` of the source, as grey values.
    void row(std::uint64_t y, const std::uint8_t* grey) {
        const std::uint8_t below = rule_.dark_below;
        const bool set_dark = rule_.set_dark;
        if (!turn_) return pack_grey_row(grey, width_, rule_, bitmap_.data.data() + y * bitmap_.bytes_per_row);
        // Source (x, y) lands in row x of the turned bitmap, at column height - 1 - y.
        const std::uint64_t column = height_ - 1 - y;
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (column % 8));
        std::uint8_t* out = bitmap_.data.data() + column / 8;
        for (std::uint64_t x = 0; x < width_; ++x, out += bitmap_.bytes_per_row) {
            if ((grey[x] < below) == set_dark) *out |= bit;
        }
    }

    void finish() {
        const std::uint8_t mask = padding_mask(turn_ ? height_ : width_, rule_);
        if (mask == 0) return;
        for (std::uint64_t r = 0; r < bitmap_.rows; ++r) bitmap_.data[(r + 1) * bitmap_.bytes_per_row - 1] |= mask;
    }

private:
    MonochromeBitmap& bitmap_;
    std::uint64_t width_, height_;
    DotRule rule_;
    bool turn_;
};

// Rows packed as the decoder hands them over, from a file it decodes as they are asked for.
class DecodedRows final : public PackedRows {
public:
    DecodedRows(std::uint64_t bytes_per_row, std::uint64_t rows) : PackedRows(bytes_per_row, rows) {}
    ~DecodedRows() override { budget_.give_back(graphic_bytes_); }

    static fw::Result<std::unique_ptr<PackedRows>> open(std::string_view image_text, DotRule rule);
    fw::Result<std::span<const std::uint8_t>> next() override;

private:
    ProcessBudget::Hold hold_;
    MemoryBudget budget_{kMaxDecodeBytes, &hold_};  // everything below is counted in it
    CountedBuffer file_;
    std::unique_ptr<ImageRows> source_;
    DotRule rule_;
    std::uint64_t graphic_bytes_ = 0;
    CountedBuffer row_, grey_, packed_;
    std::uint64_t next_ = 0;
    bool broken_ = false;
};

fw::Result<std::unique_ptr<PackedRows>> DecodedRows::open(std::string_view image_text, DotRule rule) {
    // Not yet knowing the size, the rows are made before the decoder that tells it.
    auto made = std::make_unique<DecodedRows>(0, 0);
    DecodedRows& self = *made;
    auto file = image_file_of_text(image_text, self.budget_);
    if (!file) return std::move(file).take_error();
    self.file_ = std::move(*file);
    auto source = open_image_rows(self.file_, PixelForm::Grey, self.budget_);
    if (!source) return fw::make_error("Image Load Error: " + source.error());
    self.source_ = std::move(*source);
    ImageRows& rows = *self.source_;
    const std::uint64_t w = rows.width(), h = rows.height(), bytes_per_row = (w + 7) / 8;
    // The packed rows go into the stream being written, which holds them all as a bitmap would:
    // they are counted as the bitmap was, so the same files are refused for their size.
    const std::uint64_t graphic = bytes_per_row * h;
    const std::uint64_t grey_bytes = rows.color() == ColorType::L8 ? 0 : w;
    if (graphic + rows.row_bytes() + grey_bytes + bytes_per_row + rows.pending_bytes() > self.budget_.left() ||
        !self.budget_.take(graphic)) {
        return fw::make_error(std::string("Image Load Error: ") + kTooLargeToDecode);
    }
    self.graphic_bytes_ = graphic;
    if (!self.row_.allocate(self.budget_, rows.row_bytes()) || !self.grey_.allocate(self.budget_, grey_bytes) ||
        !self.packed_.allocate(self.budget_, bytes_per_row)) {
        return fw::make_error(std::string("Image Load Error: ") + kTooLargeToDecode);
    }
    self.rule_ = rule;
    self.describe(bytes_per_row, h);
    return std::unique_ptr<PackedRows>(std::move(made));
}

fw::Result<std::span<const std::uint8_t>> DecodedRows::next() {
    if (broken_ || next_ >= rows()) return fw::make_error("Image Load Error: no further row to decode");
    ImageRows& rows = *source_;
    auto decoded = rows.next_row({row_.data(), row_.size()});
    if (!decoded) {
        broken_ = true;
        return fw::make_error("Image Load Error: " + decoded.error());
    }
    const std::uint8_t* grey = row_.data();
    if (rows.color() != ColorType::L8) {
        pixels_to_luma8(row_.data(), rows.color(), rows.width(), grey_.data());
        grey = grey_.data();
    }
    pack_grey_row(grey, rows.width(), rule_, packed_.data());
    if (const std::uint8_t mask = padding_mask(rows.width(), rule_); mask != 0) packed_.data()[bytes_per_row() - 1] |= mask;
    ++next_;
    return std::span<const std::uint8_t>(packed_.data(), bytes_per_row());
}

// A turned bitmap's rows.
class OwnBitmapRows final : public PackedRows {
public:
    explicit OwnBitmapRows(MonochromeBitmap bitmap)
        : PackedRows(bitmap.bytes_per_row, bitmap.rows), bitmap_(std::move(bitmap)), rows_(bitmap_) {}
    fw::Result<std::span<const std::uint8_t>> next() override { return rows_.next(); }

private:
    MonochromeBitmap bitmap_;
    BitmapRows rows_;
};

}  // namespace

BitmapRows::BitmapRows(const MonochromeBitmap& bitmap)
    : PackedRows(bitmap.bytes_per_row, bitmap.rows), bitmap_(bitmap) {}

fw::Result<std::span<const std::uint8_t>> BitmapRows::next() {
    if (next_ >= rows()) return fw::make_error("no further row");
    return std::span<const std::uint8_t>(bitmap_.data).subspan(next_++ * bytes_per_row(), bytes_per_row());
}

fw::Result<std::unique_ptr<PackedRows>> decode_base64_rows(std::string_view image_text, DotRule rule, bool turn_cw90) {
    if (!turn_cw90) return DecodedRows::open(image_text, rule);
    auto bitmap = decode_base64_bitmap(image_text, rule, true);
    if (!bitmap) return std::move(bitmap).take_error();
    return std::unique_ptr<PackedRows>(std::make_unique<OwnBitmapRows>(std::move(*bitmap)));
}

MonochromeBitmap pack_bitmap(const Image& image, DotRule rule) {
    MonochromeBitmap bitmap;
    Packer packer(bitmap, image.width, image.height, rule, false);
    packer.allocate();
    for_each_grey_row(image, [&](std::uint32_t y, const std::uint8_t* grey) { packer.row(y, grey); });
    packer.finish();
    return bitmap;
}

fw::Result<MonochromeBitmap> pack_bitmap(ImageRows& rows, DotRule rule, bool turn_cw90, MemoryBudget& budget) {
    const std::uint64_t w = rows.width(), h = rows.height();
    // The bitmap and one decoded row, with what the decoder still needs, must fit first.
    const std::uint64_t bytes = Packer::size_of(w, h, turn_cw90);
    const std::uint64_t row_bytes = rows.row_bytes();
    const std::uint64_t grey_bytes = rows.color() == ColorType::L8 ? 0 : w;
    if (bytes + row_bytes + grey_bytes + rows.pending_bytes() > budget.left() || !budget.take(bytes)) {
        return fw::make_error(kTooLargeToDecode);
    }
    MonochromeBitmap bitmap;
    Packer packer(bitmap, w, h, rule, turn_cw90);
    packer.allocate();
    CountedBuffer row, grey;
    if (!row.allocate(budget, row_bytes) || !grey.allocate(budget, grey_bytes)) return fw::make_error(kTooLargeToDecode);
    for (std::uint64_t y = 0; y < h; ++y) {
        auto decoded = rows.next_row({row.data(), row.size()});
        if (!decoded) return std::move(decoded).take_error();
        if (rows.color() == ColorType::L8) {
            packer.row(y, row.data());
        } else {
            pixels_to_luma8(row.data(), rows.color(), w, grey.data());
            packer.row(y, grey.data());
        }
    }
    packer.finish();
    return bitmap;
}

fw::Result<MonochromeBitmap> decode_file_bitmap(std::span<const std::uint8_t> file, DotRule rule, bool turn_cw90,
                                                MemoryBudget& budget) {
    auto rows = open_image_rows(file, PixelForm::Grey, budget);
    if (!rows) return std::move(rows).take_error();
    return pack_bitmap(**rows, rule, turn_cw90, budget);
}

fw::Result<MonochromeBitmap> decode_base64_bitmap(std::string_view image_text, DotRule rule, bool turn_cw90) {
    ProcessBudget::Hold hold;
    MemoryBudget budget(kMaxDecodeBytes, &hold);
    auto file = image_file_of_text(image_text, budget);
    if (!file) return std::move(file).take_error();
    auto bitmap = decode_file_bitmap(*file, rule, turn_cw90, budget);
    if (!bitmap) return fw::make_error("Image Load Error: " + bitmap.error());
    return bitmap;
}

}  // namespace tiklon::printing
