// Undoing PNG's scanline filters (None, Sub, Up, Average, Paeth).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tiklon::printing {

// Un-filters the `n` bytes of one scanline in place against the previous scanline's `n` bytes
// (zeros above the first row); `bpp` bytes a pixel: 1, 3 or 4 (8-bit grey, RGB, RGBA). False for
// a filter type PNG does not have. `cur` and `prev` do not overlap.
bool unfilter_scanline(std::uint8_t filter, std::uint8_t* cur, const std::uint8_t* prev, std::size_t n,
                       std::size_t bpp);

}  // namespace tiklon::printing
