#include "printing/image.h"

#include "printing/label_bitmap.h"

#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tiklon::printing {
namespace {

std::uint8_t luma(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return static_cast<std::uint8_t>((2126 * r + 7152 * g + 722 * b) / 10000);
}

#if defined(__SSE2__)
// Four pixels of `step` bytes (3 or 4) from `p` as four 4-byte groups, red first in each; an RGB
// pixel's fourth byte is the next one's red, which the weights below ignore. Reads 16 bytes.
template <std::size_t step>
__m128i four_pixels(const std::uint8_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (step == 4) return v;
    const __m128i first = _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));                  // pixels 0, 1
    const __m128i second = _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9));  // 2, 3
    return _mm_unpacklo_epi64(first, second);
}

// Eight pixels a step: the weighted sum by pairs of 16-bit products, then its product with
// 1/10000 in single precision, truncated. That is luma()'s quotient for every colour, as a test
// checks for all 2^24: the sum is exact as a float, and the product errs by less than a unit in
// its last place, while a quotient that is no whole number lies at least 1/10000 below the next.
// Answers how many pixels it did; the rest are left to the caller.
template <std::size_t step>
std::size_t colour_to_luma8(const std::uint8_t* p, std::size_t count, std::uint8_t* grey) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights = _mm_setr_epi16(2126, 7152, 722, 0, 2126, 7152, 722, 0);
    const __m128 reciprocal = _mm_set1_ps(1.0f / 10000.0f);
    const auto four = [&](const std::uint8_t* q) {
        const __m128i v = four_pixels<step>(q);
        const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weights);  // R+G, B of pixels 0 and 1
        const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weights);  // of pixels 2 and 3
        const __m128i lo_sums = _mm_add_epi32(lo, _mm_srli_epi64(lo, 32));
        const __m128i hi_sums = _mm_add_epi32(hi, _mm_srli_epi64(hi, 32));
        const __m128 sums = _mm_shuffle_ps(_mm_castsi128_ps(lo_sums), _mm_castsi128_ps(hi_sums), _MM_SHUFFLE(2, 0, 2, 0));
        return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_castps_si128(sums)), reciprocal));
    };
    // The second group of four reads 16 bytes from pixel i + 4 on: they must lie within the row.
    std::size_t i = 0;
    for (; (i + 4) * step + 16 <= count * step; i += 8) {
        const __m128i words = _mm_packs_epi32(four(p + step * i), four(p + step * (i + 4)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(grey + i), _mm_packus_epi16(words, words));
    }
    return i;
}
#endif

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
        std::size_t i = 0;
#if defined(__SSE2__)
        i = type == ColorType::Rgba8 ? colour_to_luma8<4>(p, count, grey) : colour_to_luma8<3>(p, count, grey);
#endif
        for (p += i * step; i < count; ++i, p += step) grey[i] = luma(p[0], p[1], p[2]);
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
