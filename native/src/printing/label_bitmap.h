// The label image as the one-bit rows a printer language carries, packed from the image's rows as
// the decoder hands them over: no grey or colour copy of the whole image is made, and a stream
// can be written from the packed rows as they come.
#pragma once

#include <cstdint>
#include <memory>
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

// A label's packed rows, top first, one at a time: what a printer-language stream is written from.
class PackedRows {
public:
    virtual ~PackedRows() = default;
    PackedRows(const PackedRows&) = delete;
    PackedRows& operator=(const PackedRows&) = delete;

    std::uint64_t bytes_per_row() const { return bytes_per_row_; }
    std::uint64_t rows() const { return rows_; }
    // The next row's bytes_per_row() bytes, valid until the next call. A decoder's fault fails
    // with the text decode_base64_bitmap gives for it; no row comes after a failure.
    virtual fw::Result<std::span<const std::uint8_t>> next() = 0;

protected:
    PackedRows(std::uint64_t bytes_per_row, std::uint64_t rows) : bytes_per_row_(bytes_per_row), rows_(rows) {}
    void describe(std::uint64_t bytes_per_row, std::uint64_t rows) {
        bytes_per_row_ = bytes_per_row;
        rows_ = rows;
    }

private:
    std::uint64_t bytes_per_row_, rows_;
};

// The rows of a bitmap, which must outlive them.
class BitmapRows final : public PackedRows {
public:
    explicit BitmapRows(const MonochromeBitmap& bitmap);
    fw::Result<std::span<const std::uint8_t>> next() override;

private:
    const MonochromeBitmap& bitmap_;
    std::uint64_t next_ = 0;
};

// Image text to its packed rows, with the error texts of decode_base64_bitmap: each row packed as
// the decoder hands it over, so that no bitmap of the whole label is made; turned, the rows of
// the turned bitmap, for which every source row is needed first.
fw::Result<std::unique_ptr<PackedRows>> decode_base64_rows(std::string_view image_text, DotRule rule, bool turn_cw90);

}  // namespace tiklon::printing
