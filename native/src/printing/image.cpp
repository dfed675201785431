#include "printing/image.h"

#include "printing/label_bitmap.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tiklon::printing {
namespace {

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

void pixels_to_luma8(const std::uint8_t* p, ColorType type, std::size_t count, std::uint8_t* grey) {
    const std::size_t step = channel_count(type);
    if (type == ColorType::L8 || type == ColorType::La8) {
        for (std::size_t i = 0; i < count; ++i) grey[i] = p[i * step];
    } else {
        for (std::size_t i = 0; i < count; ++i, p += step) grey[i] = luma(p[0], p[1], p[2]);
    }
}

std::vector<std::uint8_t> image_to_luma8(const Image& image) {
    const std::size_t n = std::size_t(image.width) * image.height;
    std::vector<std::uint8_t> grey(n);
    pixels_to_luma8(image.pixels.data(), image.color, n, grey.data());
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
    return pack_bitmap(image, DotRule{128, !invert});
}

}  // namespace tiklon::printing
