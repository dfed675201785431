// The label image as the print paths use it: decoding, grey and RGBA forms, turning, PNG
// encoding, printer dots and one-bit rows.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/result.h"

namespace tiklon::printing {

// Channel layout of a decoded image; every channel is 8 bits.
enum class ColorType { L8, La8, Rgb8, Rgba8 };

std::size_t channel_count(ColorType type) noexcept;

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ColorType color = ColorType::Rgba8;
    // Rows top first, width × channel_count(color) bytes each, no gaps.
    std::vector<std::uint8_t> pixels;
};

// Decodes an image file held in memory. The format is recognised from its leading bytes only;
// content without a known signature fails with "The image format could not be determined".
fw::Result<Image> load_image_from_memory(const std::uint8_t* data, std::size_t size);

// Image text (a data URL) to image: the base64 piece after the first comma, up to a second one.
// Errors: "Invalid base64 image data", "Base64 Decode Error: …", "Image Load Error: …".
fw::Result<Image> decode_base64_image(std::string_view image_text);

// Strict standard base64 with canonical padding; the error is the codec's description.
fw::Result<std::vector<std::uint8_t>> decode_base64(std::string_view text);
std::string encode_base64(const std::uint8_t* data, std::size_t size);

// One byte per pixel, 0 black … 255 white: (2126 R + 7152 G + 722 B) / 10000, alpha ignored.
std::vector<std::uint8_t> image_to_luma8(const Image& image);
// Four bytes per pixel, R G B A; grey replicated, a missing alpha is 255.
std::vector<std::uint8_t> image_to_rgba8(const Image& image);

// The pixel at (x, y) moves to (height - 1 - y, x); width and height swap.
Image rotate_image_cw90(const Image& image);

// PNG file bytes; the error is the encoder's description.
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
