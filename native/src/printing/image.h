// The label image as the print paths use it: decoding, grey and RGBA forms, turning, PNG
// encoding, printer dots and one-bit rows.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/result.h"
#include "printing/process_budget.h"

namespace tiklon::printing {

// Channel layout of an image; every channel is 8 bits.
enum class ColorType { L8, La8, Rgb8, Rgba8 };

// What a decode keeps of the pixels. Alpha never takes part in a print, so neither keeps it.
enum class PixelForm {
    Grey,    // L8: the grey value of every pixel, as image_to_luma8 gives it
    Colour,  // L8 for a grey file, Rgb8 for any other
};

struct DecodeOptions {
    PixelForm form = PixelForm::Colour;
    bool turn_cw90 = false;  // decode straight into the turned image (see rotate_image_cw90)
};

std::size_t channel_count(ColorType type) noexcept;

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ColorType color = ColorType::Rgba8;
    // Rows top first, width × channel_count(color) bytes each, no gaps.
    std::vector<std::uint8_t> pixels;
};

// Decodes a PNG or JPEG file held in memory, recognised from its leading bytes; anything else
// fails with "The image format could not be determined". The decode and the image it makes take
// at most kMaxDecodeBytes together: beyond that, "The image is too large to decode".
fw::Result<Image> load_image_from_memory(const std::uint8_t* data, std::size_t size,
                                         DecodeOptions options = {});

// Image text (a data URL) to image: the base64 piece after the first comma, up to a second one.
// Errors: "Invalid base64 image data", "Base64 Decode Error: …", "Image Load Error: …". The decode
// draws from the job's hold, where the image stays counted; without one, from a hold of its own
// while it runs.
fw::Result<Image> decode_base64_image(std::string_view image_text, DecodeOptions options, ProcessBudget::Hold& hold);
fw::Result<Image> decode_base64_image(std::string_view image_text, DecodeOptions options = {});

// Strict standard base64 with canonical padding; the error is the codec's description.
fw::Result<std::vector<std::uint8_t>> decode_base64(std::string_view text);
std::string encode_base64(const std::uint8_t* data, std::size_t size);

// One byte per pixel, 0 black … 255 white: (2126 R + 7152 G + 722 B) / 10000, alpha ignored.
std::vector<std::uint8_t> image_to_luma8(const Image& image);
// Four bytes per pixel, R G B A; grey replicated, a missing alpha is 255.
std::vector<std::uint8_t> image_to_rgba8(const Image& image);

// The grey values of `count` pixels of `type` (alpha ignored).
void pixels_to_luma8(const std::uint8_t* pixels, ColorType type, std::size_t count, std::uint8_t* grey);

// Calls fn(y, grey) for every row, top first, with the row's `width` grey values: an L8 image's
// own rows, any other converted one row at a time, so no grey copy of the image is made.
template <class Fn>
void for_each_grey_row(const Image& image, Fn&& fn) {
    const std::size_t width = image.width;
    const std::size_t stride = width * channel_count(image.color);
    std::vector<std::uint8_t> row(image.color == ColorType::L8 ? 0 : width);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* pixels = image.pixels.data() + y * stride;
        if (image.color == ColorType::L8) {
            fn(y, pixels);
        } else {
            pixels_to_luma8(pixels, image.color, width, row.data());
            fn(y, static_cast<const std::uint8_t*>(row.data()));
        }
    }
}

// The pixel at (x, y) moves to (height - 1 - y, x); width and height swap.
Image rotate_image_cw90(const Image& image);

// PNG file bytes (8 bits a sample, the image's channels); the error is the encoder's description.
// The encoder's memory is drawn from the job's hold, where the file stays counted; without one,
// from a hold of its own while it runs.
fw::Result<std::vector<std::uint8_t>> encode_png(const Image& image, ProcessBudget::Hold& hold);
fw::Result<std::vector<std::uint8_t>> encode_png(const Image& image);

// (mm / 25.4) × dpi, halves away from zero, saturated to int32; NaN gives 0.
std::int32_t mm_to_dots(double mm, std::int32_t dpi) noexcept;

// One-bit rows: byte 0 of a row holds its 8 leftmost pixels, the leftmost in bit 7.
struct MonochromeBitmap {
    std::vector<std::uint8_t> data;  // bytes_per_row × rows
    std::uint64_t bytes_per_row = 0;
    std::uint64_t rows = 0;
};

// A pixel is dark below grey 128. Without `invert` a set bit is a dark pixel; with it a set bit
// is a light one. Padding bits past the width always carry the light value.
MonochromeBitmap image_to_monochrome_rows(const Image& image, bool invert);

}  // namespace tiklon::printing
