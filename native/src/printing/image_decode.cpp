// A whole image from a file in memory: its rows decoded straight into the image's own buffer
// (or, turned, into their places in it), within one budget for the decode and the image.
#include <cstring>
#include <string_view>

#include "printing/image_rows.h"

namespace tiklon::printing {
namespace {

bool starts_with(std::span<const std::uint8_t> file, std::string_view magic) {
    return file.size() >= magic.size() && std::memcmp(file.data(), magic.data(), magic.size()) == 0;
}

}  // namespace

fw::Result<std::unique_ptr<ImageRows>> open_image_rows(std::span<const std::uint8_t> file,
                                                       PixelForm form, MemoryBudget& budget) {
    if (starts_with(file, "\x89PNG\r\n\x1a\n")) return open_png_rows(file, form, budget);
    if (starts_with(file, "\xFF\xD8\xFF")) return open_jpeg_rows(file, form, budget);
    return fw::make_error("The image format could not be determined");
}

fw::Result<Image> load_image(std::span<const std::uint8_t> file, DecodeOptions options,
                             MemoryBudget& budget) {
    auto rows = open_image_rows(file, options.form, budget);
    if (!rows) return std::move(rows).take_error();
    ImageRows& source = **rows;
    const std::uint64_t w = source.width(), h = source.height();
    const std::size_t step = channel_count(source.color());
    const std::uint64_t size = w * h * step;  // at most 2^31 x 2^31 x 3: no overflow
    // The image is the one buffer that outlives the decode; a turned one also needs a row. All
    // of it, and what the decoder still needs, must fit before anything is allocated.
    const std::uint64_t row_scratch = options.turn_cw90 ? w * step : 0;
    if (size + row_scratch + source.pending_bytes() > budget.left() || !budget.take(size)) {
        return fw::make_error(kTooLargeToDecode);
    }

    // A failed decode gives the image's bytes back; a decoded image keeps them counted.
    struct UnlessKept {
        MemoryBudget& budget;
        std::uint64_t bytes;
        ~UnlessKept() { budget.give_back(bytes); }
    } counted{budget, size};
    Image image;
    image.color = source.color();
    image.width = static_cast<std::uint32_t>(options.turn_cw90 ? h : w);
    image.height = static_cast<std::uint32_t>(options.turn_cw90 ? w : h);
    image.pixels.resize(static_cast<std::size_t>(size));
    if (!options.turn_cw90) {
        const std::size_t stride = static_cast<std::size_t>(w) * step;
        for (std::uint64_t y = 0; y < h; ++y) {
            auto row = source.next_row({image.pixels.data() + y * stride, stride});
            if (!row) return std::move(row).take_error();
        }
        counted.bytes = 0;
        return image;
    }

    // Source (x, y) lands at (h - 1 - y, x) of the turned image, which is h pixels wide.
    CountedBuffer scratch;
    if (!scratch.allocate(budget, row_scratch)) return fw::make_error(kTooLargeToDecode);
    for (std::uint64_t y = 0; y < h; ++y) {
        auto row = source.next_row({scratch.data(), scratch.size()});
        if (!row) return std::move(row).take_error();
        std::uint8_t* column = image.pixels.data() + (h - 1 - y) * step;
        const std::uint8_t* from = scratch.data();
        for (std::uint64_t x = 0; x < w; ++x, from += step) {
            std::memcpy(column + x * h * step, from, step);
        }
    }
    counted.bytes = 0;
    return image;
}

fw::Result<Image> load_image_from_memory(const std::uint8_t* data, std::size_t size,
                                         DecodeOptions options) {
    ProcessBudget::Hold hold;
    MemoryBudget budget(kMaxDecodeBytes, &hold);
    return load_image({data, size}, options, budget);
}

}  // namespace tiklon::printing
