// The label image as the one-bit bitmap a printer language carries, packed from the image's rows
// as the decoder hands them over: no grey or colour copy of the whole image is made.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "framework/result.h"
#include "printing/image.h"
#include "printing/image_rows.h"
#include "printing/memory_budget.h"

namespace tiklon::printing {

// Which bit a pixel takes: it is dark below `dark_below`; a set bit marks a dark pixel when
// `set_dark`, a light one otherwise. Padding bits past the width carry the light value.
struct DotRule {
    std::uint8_t dark_below = 128;
    bool set_dark = true;
};

// The bitmap of an image, packed by `rule`.
MonochromeBitmap pack_bitmap(const Image& image, DotRule rule);

// The bitmap of the rows still to come from `rows`, packed by `rule` as each arrives, turned 90
// degrees clockwise when asked (the pixel at (x, y) lands at (height - 1 - y, x)). The bitmap is
// counted against the budget before it is made. Errors: the decoder's, or kTooLargeToDecode.
fw::Result<MonochromeBitmap> pack_bitmap(ImageRows& rows, DotRule rule, bool turn_cw90, MemoryBudget& budget);

// An image file (PNG or JPEG) to its bitmap in one pass over its rows.
fw::Result<MonochromeBitmap> decode_file_bitmap(std::span<const std::uint8_t> file, DotRule rule, bool turn_cw90,
                                                MemoryBudget& budget);

// Image text (a data URL) to its bitmap, with the error texts of decode_base64_image.
fw::Result<MonochromeBitmap> decode_base64_bitmap(std::string_view image_text, DotRule rule, bool turn_cw90);

}  // namespace tiklon::printing
