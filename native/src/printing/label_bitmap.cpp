#include "printing/label_bitmap.h"

#include <vector>

namespace tiklon::printing {
namespace {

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
        if (!turn_) {
            std::uint8_t* out = bitmap_.data.data() + y * bitmap_.bytes_per_row;
            std::uint64_t x = 0;
            for (std::uint64_t byte = 0; x + 8 <= width_; ++byte, x += 8) {
                unsigned bits = 0;
                for (int k = 0; k < 8; ++k) bits = (bits << 1) | unsigned((grey[x + k] < below) == set_dark);
                out[byte] = static_cast<std::uint8_t>(bits);
            }
            for (; x < width_; ++x) {
                if ((grey[x] < below) == set_dark) out[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
            }
            return;
        }
        // Source (x, y) lands in row x of the turned bitmap, at column height - 1 - y.
        const std::uint64_t column = height_ - 1 - y;
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (column % 8));
        std::uint8_t* out = bitmap_.data.data() + column / 8;
        for (std::uint64_t x = 0; x < width_; ++x, out += bitmap_.bytes_per_row) {
            if ((grey[x] < below) == set_dark) *out |= bit;
        }
    }

    // Padding bits take the light value, which is a set bit when set bits mark light dots.
    void finish() {
        const std::uint64_t out_width = turn_ ? height_ : width_;
        if (rule_.set_dark || out_width % 8 == 0) return;
        const auto mask = static_cast<std::uint8_t>((1u << (8 - out_width % 8)) - 1);
        for (std::uint64_t r = 0; r < bitmap_.rows; ++r) bitmap_.data[(r + 1) * bitmap_.bytes_per_row - 1] |= mask;
    }

private:
    MonochromeBitmap& bitmap_;
    std::uint64_t width_, height_;
    DotRule rule_;
    bool turn_;
};

}  // namespace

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
    MemoryBudget budget;
    auto file = image_file_of_text(image_text, budget);
    if (!file) return std::move(file).take_error();
    auto bitmap = decode_file_bitmap(*file, rule, turn_cw90, budget);
    if (!bitmap) return fw::make_error("Image Load Error: " + bitmap.error());
    return bitmap;
}

}  // namespace tiklon::printing
