// Image files made in the tests: PNG of any colour type, bit depth and interlacing written by
// hand (so that headers can lie about their size), and JPEG through libjpeg.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "printing/image.h"

namespace image_files {

using Bytes = std::vector<std::uint8_t>;

inline void put_u32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline void chunk(Bytes& out, const char* type, const Bytes& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put_u32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

inline Bytes zlib_compress(const Bytes& raw, int level = 9) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level);
    out.resize(size);
    out.shrink_to_fit();
    return out;
}

// A zlib stream of `size` zero bytes, made without holding them.
inline Bytes zlib_zeros(std::size_t size) {
    z_stream z{};
    deflateInit(&z, 9);
    static const Bytes zeros(1 << 16, 0);
    Bytes out;
    std::uint8_t buffer[1 << 14];
    int flush = Z_NO_FLUSH;
    do {
        if (z.avail_in == 0 && size > 0) {
            const std::size_t n = std::min(size, zeros.size());
            z.next_in = const_cast<Bytef*>(zeros.data());
            z.avail_in = static_cast<uInt>(n);
            size -= n;
        }
        flush = size == 0 && z.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        deflate(&z, flush);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (!(flush == Z_FINISH && z.avail_out != 0));
    deflateEnd(&z);
    return out;
}

struct Png {
    std::uint32_t width = 1, height = 1;
    std::uint8_t depth = 8;
    std::uint8_t color_type = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    bool interlaced = false;
    Bytes palette;  // PLTE: RGB triples
    // Samples of every pixel, row by row, one value per sample (16-bit samples as they are).
    std::vector<std::uint16_t> samples;
};

inline int samples_per_pixel(std::uint8_t color_type) {
    switch (color_type) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
    }
}

// One filtered (filter 0) scanline of the pixels at columns x0, x0 + dx, ... of row y.
inline void scanline(const Png& png, std::uint32_t y, std::uint32_t x0, std::uint32_t dx, Bytes& raw) {
    const int spp = samples_per_pixel(png.color_type);
    raw.push_back(0);
    std::uint32_t bits = 0, filled = 0;
    for (std::uint32_t x = x0; x < png.width; x += dx) {
        for (int s = 0; s < spp; ++s) {
            const std::uint16_t v = png.samples[(std::size_t{y} * png.width + x) * spp + s];
            if (png.depth == 16) {
                raw.push_back(static_cast<std::uint8_t>(v >> 8));
                raw.push_back(static_cast<std::uint8_t>(v));
            } else if (png.depth == 8) {
                raw.push_back(static_cast<std::uint8_t>(v));
            } else {
                bits = (bits << png.depth) | v;
                filled += png.depth;
                if (filled == 8) {
                    raw.push_back(static_cast<std::uint8_t>(bits));
                    bits = filled = 0;
                }
            }
        }
    }
    if (filled) raw.push_back(static_cast<std::uint8_t>(bits << (8 - filled)));
}

inline Bytes raw_image(const Png& png) {
    Bytes raw;
    if (!png.interlaced) {
        for (std::uint32_t y = 0; y < png.height; ++y) scanline(png, y, 0, 1, raw);
        return raw;
    }
    static const std::uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& p : passes) {
        if (p[0] >= png.width) continue;
        for (std::uint32_t y = p[1]; y < png.height; y += p[3]) scanline(png, y, p[0], p[2], raw);
    }
    return raw;
}

// The file; `idat` replaces the image data (a header may then claim any size).
inline Bytes png_file(const Png& png, const Bytes* idat = nullptr) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put_u32(ihdr, png.width);
    put_u32(ihdr, png.height);
    ihdr.insert(ihdr.end(), {png.depth, png.color_type, 0, 0, static_cast<std::uint8_t>(png.interlaced ? 1 : 0)});
    chunk(out, "IHDR", ihdr);
    if (!png.palette.empty()) chunk(out, "PLTE", png.palette);
    chunk(out, "IDAT", idat ? *idat : zlib_compress(raw_image(png)));
    chunk(out, "IEND", {});
    return out;
}

struct Jpeg {
    std::uint32_t width = 1, height = 1;
    int components = 1;  // 1 grey, 3 RGB
    bool progressive = false;
    Bytes pixels;  // components bytes a pixel, rows top first
};

inline Bytes jpeg_file(const Jpeg& jpeg) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = jpeg.width;
    c.image_height = jpeg.height;
    c.input_components = jpeg.components;
    c.in_color_space = jpeg.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    if (jpeg.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(jpeg.pixels.data() + std::size_t{c.next_scanline} * jpeg.width * jpeg.components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

// The JPEG with the size in its frame header replaced: the rest of the file is left as it was.
inline Bytes with_jpeg_size(Bytes file, std::uint16_t width, std::uint16_t height) {
    for (std::size_t i = 2; i + 9 < file.size(); ++i) {
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
            file[i + 5] = static_cast<std::uint8_t>(height >> 8);
            file[i + 6] = static_cast<std::uint8_t>(height);
            file[i + 7] = static_cast<std::uint8_t>(width >> 8);
            file[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    }
    return file;
}

// The file as the data URL a print request carries it in.
inline std::string data_url(const Bytes& file) {
    return "data:image/png;base64," + tiklon::printing::encode_base64(file.data(), file.size());
}

}  // namespace image_files
