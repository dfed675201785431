// The rows of the PNG files a label is sent as (8 bits a sample, not interlaced, grey, RGB or
// RGBA), asked for in grey: the image data inflated by ISA-L into one scanline at a time,
// un-filtered against the previous one and turned grey. Other PNG files go through libspng.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "framework/result.h"
#include "printing/image_rows.h"
#include "printing/memory_budget.h"

namespace tiklon::printing {

// Whether a file of this header (PNG colour type, bit depth, interlace method) can be read here.
bool png_idat_rows_read(std::uint8_t color_type, std::uint8_t bit_depth, std::uint8_t interlace, PixelForm form);

// Grey rows of a file of `width` x `height` pixels of `channels` samples (1, 3 or 4) whose header
// and chunks before the image data libspng has read and checked. Everything is counted against
// `budget`; `file` and `budget` must outlive the rows. Errors: kTooLargeToDecode, or libspng's
// description of the fault it would have found.
fw::Result<std::unique_ptr<ImageRows>> open_png_idat_rows(std::span<const std::uint8_t> file, std::uint32_t width,
                                                          std::uint32_t height, unsigned channels,
                                                          MemoryBudget& budget);

}  // namespace tiklon::printing
