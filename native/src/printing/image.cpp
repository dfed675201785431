#include "printing/image.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace tiklon::printing {
namespace {

// A decoded image may take at most this much memory.
constexpr std::uint64_t kMaxDecodedBytes = 512ull << 20;

bool starts_with(const std::uint8_t* data, std::size_t size, std::string_view magic) {
    return size >= magic.size() && std::memcmp(data, magic.data(), magic.size()) == 0;
}

// The formats built into the decoder, by their signatures.
bool has_known_signature(const std::uint8_t* data, std::size_t size) {
    return starts_with(data, size, "\x89PNG\r\n\x1a\n") ||
           starts_with(data, size, "\xFF\xD8\xFF") || starts_with(data, size, "GIF87a") ||
           starts_with(data, size, "GIF89a") || starts_with(data, size, "BM");
}

ColorType color_type_for(int channels) {
    switch (channels) {
        case 1: return ColorType::L8;
        case 2: return ColorType::La8;
        case 3: return ColorType::Rgb8;
        default: return ColorType::Rgba8;
    }
}

std::uint8_t luma(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return static_cast<std::uint8_t>((2126 * r + 7152 * g + 722 * b) / 10000);
}

}  // namespace

std::size_t channel_count(ColorType type) noexcept {
    switch (type) {
        case ColorType::L8: return 1;
        case ColorType::La8: return 2;
        case ColorType::Rgb8: return 3;
        case ColorType::Rgba8: return 4;
    }
    return 4;
}

fw::Result<Image> load_image_from_memory(const std::uint8_t* data, std::size_t size) {
    if (!has_known_signature(data, size) || size > std::numeric_limits<int>::max()) {
        return fw::make_error("The image format could not be determined");
    }
    const int len = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
        return fw::make_error(stbi_failure_reason());
    }
    if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * channels >
        kMaxDecodedBytes) {
        return fw::make_error("The image is too large to decode");
    }
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, len, &w, &h, &channels, 0), stbi_image_free);
    if (!pixels) return fw::make_error(stbi_failure_reason());

    Image image;
    image.width = static_cast<std::uint32_t>(w);
    image.height = static_cast<std::uint32_t>(h);
    image.color = color_type_for(channels);
    image.pixels.assign(pixels.get(), pixels.get() + std::size_t(w) * std::size_t(h) * channels);
    return image;
}

std::vector<std::uint8_t> image_to_luma8(const Image& image) {
    const std::size_t n = std::size_t(image.width) * image.height;
    const std::size_t step = channel_count(image.color);
    const std::uint8_t* p = image.pixels.data();
    std::vector<std::uint8_t> grey(n);
    if (image.color == ColorType::L8 || image.color == ColorType::La8) {
        for (std::size_t i = 0; i < n; ++i) grey[i] = p[i * step];
    } else {
        for (std::size_t i = 0; i < n; ++i, p += step) grey[i] = luma(p[0], p[1], p[2]);
    }
    return grey;
}

std::vector<std::uint8_t> image_to_rgba8(const Image& image) {
    const std::size_t n = std::size_t(image.width) * image.height;
    const std::size_t step = channel_count(image.color);
    const std::uint8_t* p = image.pixels.data();
    std::vector<std::uint8_t> rgba(n * 4);
    for (std::size_t i = 0; i < n; ++i, p += step) {
        std::uint8_t* q = &rgba[i * 4];
        switch (image.color) {
            case ColorType::L8: q[0] = q[1] = q[2] = p[0]; q[3] = 255; break;
            case ColorType::La8: q[0] = q[1] = q[2] = p[0]; q[3] = p[1]; break;
            case ColorType::Rgb8: q[0] = p[0]; q[1] = p[1]; q[2] = p[2]; q[3] = 255; break;
            case ColorType::Rgba8: std::memcpy(q, p, 4); break;
        }
    }
    return rgba;
}

Image rotate_image_cw90(const Image& image) {
    const std::size_t w = image.width, h = image.height;
    const std::size_t step = channel_count(image.color);
    Image turned;
    turned.width = image.height;
    turned.height = image.width;
    turned.color = image.color;
    turned.pixels.resize(image.pixels.size());
    // Source (x, y) lands at (h - 1 - y, x) of an image h pixels wide.
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            std::memcpy(&turned.pixels[(x * h + (h - 1 - y)) * step],
                        &image.pixels[(y * w + x) * step], step);
        }
    }
    return turned;
}

fw::Result<std::vector<std::uint8_t>> encode_png(const Image& image) {
    const auto comp = static_cast<int>(channel_count(image.color));
    if (image.width == 0 || image.height == 0) {
        return fw::make_error("Image has no pixels to encode");
    }
    if (image.width > std::uint32_t(std::numeric_limits<int>::max()) / comp ||
        image.height > std::uint32_t(std::numeric_limits<int>::max())) {
        return fw::make_error("Image is too large to encode as PNG");
    }
    std::vector<std::uint8_t> out;
    const int ok = stbi_write_png_to_func(
        [](void* context, void* bytes, int size) {
            auto* sink = static_cast<std::vector<std::uint8_t>*>(context);
            auto* first = static_cast<const std::uint8_t*>(bytes);
            sink->insert(sink->end(), first, first + size);
        },
        &out, static_cast<int>(image.width), static_cast<int>(image.height), comp,
        image.pixels.data(), static_cast<int>(image.width) * comp);
    if (!ok) return fw::make_error("PNG encoding failed");
    return out;
}

std::int32_t mm_to_dots(double mm, std::int32_t dpi) noexcept {
    const double d = std::round((mm / 25.4) * dpi);
    if (std::isnan(d)) return 0;
    if (d <= double(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (d >= double(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(d);
}

MonochromeBitmap image_to_monochrome_rows(const Image& image, bool invert) {
    const std::vector<std::uint8_t> grey = image_to_luma8(image);
    const std::uint64_t w = image.width;
    MonochromeBitmap bitmap;
    bitmap.bytes_per_row = (w + 7) / 8;
    bitmap.rows = image.height;
    bitmap.data.assign(bitmap.bytes_per_row * bitmap.rows, 0);
    const std::uint8_t padding_mask =
        invert && w % 8 != 0 ? static_cast<std::uint8_t>((1u << (8 - w % 8)) - 1) : 0;
    for (std::uint64_t y = 0; y < bitmap.rows; ++y) {
        std::uint8_t* row = bitmap.data.data() + y * bitmap.bytes_per_row;
        const std::uint8_t* src = grey.data() + y * w;
        for (std::uint64_t x = 0; x < w; ++x) {
            const bool dark = src[x] < 128;
            if (dark != invert) row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        }
        if (padding_mask) row[bitmap.bytes_per_row - 1] |= padding_mask;
    }
    return bitmap;
}

}  // namespace tiklon::printing
