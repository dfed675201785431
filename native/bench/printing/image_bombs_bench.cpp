// Peak memory and time of decoding crafted image files ("bombs": small files whose headers or
// compressed data ask for gigabytes), each decoded in a child process of its own. Prints one line
// a file; never fails. Run: build-test/bench/printing/tiklon_image_bombs_bench
#include <cstdio>
#include <string>

#include "printing/image.h"
#include "printing/image_rows.h"
#include "printing/decode_in_child.h"
#include "printing/image_files.h"

namespace tp = tiklon::printing;
using image_files::Bytes;
using image_files::Png;

namespace {

// One crafted file and how to decode it: the pixel form asked for changes the work, so the same
// file can appear in several entries.
struct Bomb {
    std::string name;
    Bytes file;
    tp::PixelForm form;
    int at_once = 1;  // decodes running together, as prints of one page may
};

// The file is handed over as a data URL, while the size printed is that of the file itself, before
// base64 makes it a third longer.
void run(const Bomb& bomb) {
    const std::string text = "data:image/png;base64," + tp::encode_base64(bomb.file.data(), bomb.file.size());
    const auto decoded = image_files::decode_in_child(text, {bomb.form, false}, bomb.at_once);
    std::printf("%-44s %9zu B  %8.1f MiB %7.2f s  %s\n", bomb.name.c_str(), bomb.file.size(),
                decoded.growth_kib / 1024.0, decoded.seconds, decoded.answer.c_str());
    std::fflush(stdout);
}

// A PNG of zeros, its image data compressed without holding the raw rows.
Bytes zero_png(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t color_type, bool interlaced) {
    const int spp = image_files::samples_per_pixel(color_type);
    std::size_t raw = 0;
    if (!interlaced) {
        // Each row is one filter byte plus its pixels: 11000 x 11000 at 16-bit RGBA gives 88,001 x
        // 11,000 = 968,011,000 bytes. The division is exact for the depths of 8 and 16 used here.
        raw = (std::size_t{w} * spp * depth / 8 + 1) * h;
    } else {
        // The seven Adam7 passes of PNG, each as first column, first row, column step and row
        // step.
        static const std::uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : passes) {
            // A pass without pixels has no filter bytes either. Skipping it also keeps the
            // unsigned subtractions below from wrapping round.
            if (p[0] >= w || p[1] >= h) continue;
            // Rounds up: a width of 10 in the first pass gives (10 - 0 + 7) / 8 = 2, columns 0 and
            // 8.
            const std::size_t cols = (w - p[0] + p[2] - 1) / p[2], rows = (h - p[1] + p[3] - 1) / p[3];
            raw += (cols * spp * depth / 8 + 1) * rows;
        }
    }
    // Filter bytes of 0 and pixels of 0: the whole stream is zeros.
    const Bytes idat = image_files::zlib_zeros(raw);
    return image_files::png_file(Png{w, h, depth, color_type, interlaced, {}, {}}, &idat);
}

}  // namespace

int main() {
    std::printf("decode bound %llu MiB; growth of resident memory while decoding, and time\n\n",
                static_cast<unsigned long long>(tp::kMaxDecodeBytes >> 20));
    // Real 8 x 8 pictures, 64 samples for grey and 192 for three components. The list below
    // rewrites only the size they claim, so the data ends long before the picture would.
    image_files::Jpeg small{8, 8, 1, true, Bytes(64, 128)};
    image_files::Jpeg small_rgb{8, 8, 3, false, Bytes(192, 128)};
    const Bytes tiny_idat = image_files::zlib_compress(Bytes(64, 0));
    // An iCCP chunk starts with the profile's name, its closing zero and a zero for the
    // compression method; the compressed profile follows.
    Bytes iccp = {'p', 'r', 'o', 'f', 'i', 'l', 'e', 0, 0};
    const Bytes profile = image_files::zlib_zeros(std::size_t{1} << 30);
    iccp.insert(iccp.end(), profile.begin(), profile.end());
    Bytes with_profile = image_files::png_file(Png{1, 1, 8, 0, false, {}, {0}});
    Bytes profile_chunk;
    image_files::chunk(profile_chunk, "iCCP", iccp);
    // Offset 33 is just past the 8-byte signature and the 25-byte IHDR chunk (length 4, type 4,
    // data 13, CRC 4). PNG wants iCCP before the image data.
    with_profile.insert(with_profile.begin() + 33, profile_chunk.begin(), profile_chunk.end());

    const Bytes rgba16 = zero_png(11000, 11000, 16, 6, false);
    const Bomb bombs[] = {
        {"GIF 65535 x 65535", Bytes{'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0xF7, 0, 0}, tp::PixelForm::Colour},
        {"progressive JPEG 16000 x 16000", image_files::with_jpeg_size(image_files::jpeg_file(small), 16000, 16000),
         tp::PixelForm::Grey},
        {"JPEG 65500 x 65500", image_files::with_jpeg_size(image_files::jpeg_file(small_rgb), 65500, 65500),
         tp::PixelForm::Colour},
        {"16-bit RGBA PNG 60000 x 60000, no data", image_files::png_file(Png{60000, 60000, 16, 6, false, {}, {}}, &tiny_idat),
         tp::PixelForm::Colour},
        {"PNG with a 1 GiB colour profile", with_profile, tp::PixelForm::Grey},
        {"grey PNG 30000 x 30000 of zeros", zero_png(30000, 30000, 8, 0, false), tp::PixelForm::Grey},
        {"16-bit RGBA PNG 11000 x 11000, as colour", rgba16, tp::PixelForm::Colour},
        {"16-bit RGBA PNG 11000 x 11000, as grey", rgba16, tp::PixelForm::Grey},
        {"  the same, four decodes at once", rgba16, tp::PixelForm::Colour, 4},
        {"interlaced 16-bit RGBA PNG 8000 x 8000", zero_png(8000, 8000, 16, 6, true), tp::PixelForm::Colour},
        {"grey PNG 20000 x 20000 of zeros", zero_png(20000, 20000, 8, 0, false), tp::PixelForm::Grey},
    };
    for (const auto& bomb : bombs) run(bomb);
}
