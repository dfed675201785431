// Bounded decoders for the image files a print request may carry (PNG and JPEG), handing over
// the image's rows one at a time, top row first. A whole image is built from them
// (load_image_from_memory), and a printer-language stream can be packed from them as they come.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "framework/result.h"
#include "printing/image.h"
#include "printing/memory_budget.h"

namespace tiklon::printing {

class ImageRows {
public:
    virtual ~ImageRows() = default;

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // L8 or Rgb8 (see PixelForm); 8 bits a sample, whatever the file holds.
    ColorType color() const { return color_; }
    std::size_t row_bytes() const { return std::size_t{width_} * channel_count(color_); }

    // Decodes the next row into `row` (row_bytes() long). A broken or truncated file fails with
    // the decoder's description; after a failure no further row comes. The first call takes the
    // decoder's buffers from the budget.
    virtual fw::Result<void> next_row(std::span<std::uint8_t> row) = 0;

    // What the decoder will still take from the budget when its first row is decoded (its own
    // buffers, worked out from the header), so that a caller can see whether all it needs fits
    // before it allocates anything.
    virtual std::uint64_t pending_bytes() const = 0;

protected:
    ImageRows(std::uint32_t width, std::uint32_t height, ColorType color)
        : width_(width), height_(height), color_(color) {}
    // For a decoder that learns the size from its header.
    void describe(std::uint32_t width, std::uint32_t height, ColorType color) {
        width_ = width;
        height_ = height;
        color_ = color;
    }

private:
    std::uint32_t width_, height_;
    ColorType color_;
};

// Recognises the format from the leading bytes and reads the header; nothing large is allocated
// yet. Every buffer the decoder needs is counted against `budget`, which must outlive the rows;
// `file` must too. Errors: "The image format could not be determined", "The image is too large
// to decode" (already when the decoder's own buffers would not fit), or the decoder's
// description of a broken file.
fw::Result<std::unique_ptr<ImageRows>> open_image_rows(std::span<const std::uint8_t> file,
                                                       PixelForm form, MemoryBudget& budget);

// The formats' own openers (the file's signature already checked).
fw::Result<std::unique_ptr<ImageRows>> open_png_rows(std::span<const std::uint8_t> file,
                                                     PixelForm form, MemoryBudget& budget);
fw::Result<std::unique_ptr<ImageRows>> open_jpeg_rows(std::span<const std::uint8_t> file,
                                                      PixelForm form, MemoryBudget& budget);

// load_image_from_memory within a budget the caller keeps (which may already count the file).
fw::Result<Image> load_image(std::span<const std::uint8_t> file, DecodeOptions options,
                             MemoryBudget& budget);

// The file of an image text (the base64 piece after its first comma, up to a second one), counted
// against the budget while it lives. The error is the whole answer: "Invalid base64 image data",
// "Base64 Decode Error: …" or "Image Load Error: …".
fw::Result<CountedBuffer> image_file_of_text(std::string_view image_text, MemoryBudget& budget);

inline constexpr const char* kTooLargeToDecode = "The image is too large to decode";

}  // namespace tiklon::printing
