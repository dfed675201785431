// PNG scanline filters undone: Up for every pixel size and the RGBA labels' Sub, Average and Paeth
// with SSE2 (four channels a step), everything else byte by byte without branches.
#include "printing/png_filters.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tiklon::printing {
namespace {

// The byte the Paeth predictor picks: left a, above b or upper left c, whichever is nearest to
// a + b - c, ties in that order.
inline int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int bc = pb <= pc ? b : c;
    return pa <= pb && pa <= pc ? a : bc;
}

void up(std::uint8_t* cur, const std::uint8_t* prev, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cur + i), _mm_add_epi8(x, b));
    }
#endif
    for (; i < n; ++i) cur[i] = std::uint8_t(cur[i] + prev[i]);
}

// Left of the first pixel, and left of and above it, are zeros.
template <std::size_t bpp>
void sub(std::uint8_t* cur, std::size_t n, std::size_t from = bpp) {
    for (std::size_t i = from; i < n; ++i) cur[i] = std::uint8_t(cur[i] + cur[i - bpp]);
}

template <std::size_t bpp>
void average(std::uint8_t* cur, const std::uint8_t* prev, std::size_t n) {
    for (std::size_t i = 0; i < bpp && i < n; ++i) cur[i] = std::uint8_t(cur[i] + (prev[i] >> 1));
    for (std::size_t i = bpp; i < n; ++i) cur[i] = std::uint8_t(cur[i] + ((cur[i - bpp] + prev[i]) >> 1));
}

template <std::size_t bpp>
void paeth_row(std::uint8_t* cur, const std::uint8_t* prev, std::size_t n) {
    for (std::size_t i = 0; i < bpp && i < n; ++i) cur[i] = std::uint8_t(cur[i] + prev[i]);
    for (std::size_t i = bpp; i < n; ++i) cur[i] = std::uint8_t(cur[i] + paeth(cur[i - bpp], prev[i], prev[i - bpp]));
}

#if defined(__SSE2__)
inline __m128i load4(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
inline void store4(std::uint8_t* p, __m128i v) {
    const std::int32_t x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
}

// Four pixels a step: each adds the one to its left, and the last of the step before.
void sub4(std::uint8_t* cur, std::size_t n) {
    __m128i left = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
        x = _mm_add_epi8(x, left);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cur + i), x);
        left = _mm_shuffle_epi32(x, 0xFF);
    }
    sub<4>(cur, n, i < 4 ? 4 : i);
}

// (left + above) / 2 rounded down: the rounded-up average less the bit the sum dropped.
void average4(std::uint8_t* cur, const std::uint8_t* prev, std::size_t n) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i a = _mm_setzero_si128();
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
        const __m128i b = load4(prev + i);
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        a = _mm_add_epi8(load4(cur + i), mean);
        store4(cur + i, a);
    }
}

inline __m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// One pixel a step, its four channels in 16-bit lanes.
void paeth4(std::uint8_t* cur, const std::uint8_t* prev, std::size_t n) {
    const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi16(0xFF);
    __m128i a = zero, c = zero;
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
        const __m128i b = _mm_unpacklo_epi8(load4(prev + i), zero);
        const __m128i x = _mm_unpacklo_epi8(load4(cur + i), zero);
        const __m128i b_c = _mm_sub_epi16(b, c), a_c = _mm_sub_epi16(a, c);
        const __m128i pa = abs16(b_c), pb = abs16(a_c), pc = abs16(_mm_add_epi16(b_c, a_c));
        const __m128i not_a = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i take_c = _mm_cmpgt_epi16(pb, pc);
        const __m128i bc = _mm_or_si128(_mm_andnot_si128(take_c, b), _mm_and_si128(take_c, c));
        const __m128i predicted = _mm_or_si128(_mm_andnot_si128(not_a, a), _mm_and_si128(not_a, bc));
        a = _mm_and_si128(_mm_add_epi16(x, predicted), low);
        store4(cur + i, _mm_packus_epi16(a, a));
        c = b;
    }
}
#endif

template <std::size_t bpp>
void unfilter(std::uint8_t filter, std::uint8_t* cur, const std::uint8_t* prev, std::size_t n) {
#if defined(__SSE2__)
    if constexpr (bpp == 4) {
        switch (filter) {
            case 1: return sub4(cur, n);
            case 3: return average4(cur, prev, n);
            case 4: return paeth4(cur, prev, n);
        }
    }
#endif
    switch (filter) {
        case 1: return sub<bpp>(cur, n);
        case 2: return up(cur, prev, n);
        case 3: return average<bpp>(cur, prev, n);
        case 4: return paeth_row<bpp>(cur, prev, n);
    }
}

}  // namespace

bool unfilter_scanline(std::uint8_t filter, std::uint8_t* cur, const std::uint8_t* prev, std::size_t n,
                       std::size_t bpp) {
    if (filter > 4) return false;
    if (filter == 0) return true;
    if (filter == 2) {
        up(cur, prev, n);
        return true;
    }
    switch (bpp) {
        case 1: unfilter<1>(filter, cur, prev, n); break;
        case 3: unfilter<3>(filter, cur, prev, n); break;
        default: unfilter<4>(filter, cur, prev, n); break;
    }
    return true;
}

}  // namespace tiklon::printing
