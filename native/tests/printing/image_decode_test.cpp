// The bounded PNG and JPEG decoders: what every kind of file decodes to, the reasons a file is
// refused, and crafted files that must fail within the memory bound.
#include <gtest/gtest.h>

#include "printing/image.h"
#include "printing/image_rows.h"
#include "printing/decode_in_child.h"
#include "printing/image_files.h"

namespace tp = tiklon::printing;
using image_files::Bytes;
using image_files::data_url;
using image_files::Png;

namespace {

// `turn` asks for a quarter turn clockwise during the decode itself; most tests leave it off and
// compare pixels in file order.
fw::Result<tp::Image> decode(const Bytes& file, tp::PixelForm form, bool turn = false) {
    return tp::load_image_from_memory(file.data(), file.size(), {form, turn});
}

// 3 x 2 pixels of one kind of PNG, and what they decode to.
struct PngCase {
    const char* name;
    // Held without interlacing; the test sets that flag on a copy, so one entry serves both
    // layouts.
    Png png;
    std::vector<std::uint8_t> grey;     // PixelForm::Grey
    // L8 for a grey file, with or without alpha, even though colours are asked for; Rgb8 for RGB,
    // RGBA and palette files.
    tp::ColorType colour_type;          // PixelForm::Colour
    std::vector<std::uint8_t> colour;
};

// The size is fixed at 3 x 2, so `samples` must hold six pixels' worth: 6 values for grey or
// palette, 12 for grey and alpha, 18 for RGB, 24 for RGBA. The scanline writer indexes them
// without a check.
Png png(std::uint8_t color_type, std::uint8_t depth, std::vector<std::uint16_t> samples, Bytes palette = {}) {
    return Png{3, 2, depth, color_type, false, std::move(palette), std::move(samples)};
}

}  // namespace

// Shallow greys are stretched to the full range: at 4 bits a sample is multiplied by 255 / 15 =
// 17, so 7 gives 119. Samples of 16 bits keep their high byte without rounding, so 0x80FF gives
// 0x80. Alpha is dropped, not blended: the RGBA blue with alpha 9 stays a full blue.
TEST(ImageDecodePng, EveryColourTypeAndDepthGivesItsGreyAndItsColours) {
    // Four entries, so that 2-bit indices reach them all. The greys are weighted sums with the
    // remainder dropped: red gives 2126 x 255 / 10000 = 54, and the last entry (21260 + 143040 +
    // 21660) / 10000 = 18, the same as blue.
    const Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    const PngCase cases[] = {
        {"grey 1", png(0, 1, {0, 1, 0, 1, 1, 0}), {0, 255, 0, 255, 255, 0}, tp::ColorType::L8, {0, 255, 0, 255, 255, 0}},
        {"grey 2", png(0, 2, {0, 1, 2, 3, 2, 1}), {0, 85, 170, 255, 170, 85}, tp::ColorType::L8, {0, 85, 170, 255, 170, 85}},
        {"grey 4", png(0, 4, {0, 1, 15, 7, 8, 2}), {0, 17, 255, 119, 136, 34}, tp::ColorType::L8, {0, 17, 255, 119, 136, 34}},
        {"grey 8", png(0, 8, {0, 127, 128, 255, 3, 4}), {0, 127, 128, 255, 3, 4}, tp::ColorType::L8, {0, 127, 128, 255, 3, 4}},
        {"grey 16", png(0, 16, {0x1234, 0xFFFF, 0, 0x80FF, 0x7F00, 1}), {0x12, 0xFF, 0, 0x80, 0x7F, 0}, tp::ColorType::L8,
         {0x12, 0xFF, 0, 0x80, 0x7F, 0}},
        {"grey and alpha 8", png(4, 8, {9, 0, 200, 255, 0, 17, 255, 0, 1, 1, 2, 2}), {9, 200, 0, 255, 1, 2}, tp::ColorType::L8,
         {9, 200, 0, 255, 1, 2}},
        {"grey and alpha 16", png(4, 16, {0x0900, 0, 0xC8FF, 0xFFFF, 0, 1, 0xFFFF, 0, 0x0100, 1, 0x0200, 2}),
         {9, 200, 0, 255, 1, 2}, tp::ColorType::L8, {9, 200, 0, 255, 1, 2}},
        {"RGB 8", png(2, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 1, 1, 0, 0, 0, 255, 255, 255}), {54, 182, 18, 1, 0, 255},
         tp::ColorType::Rgb8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 1, 1, 0, 0, 0, 255, 255, 255}},
        {"RGB 16", png(2, 16, {0xFF00, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFF80, 0x0101, 0x0101, 0x0101, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF}),
         {54, 182, 18, 1, 0, 255}, tp::ColorType::Rgb8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 1, 1, 0, 0, 0, 255, 255, 255}},
        {"RGBA 8", png(6, 8, {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 9, 1, 1, 1, 0, 0, 0, 0, 0, 255, 255, 255, 255}),
         {54, 182, 18, 1, 0, 255}, tp::ColorType::Rgb8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 1, 1, 0, 0, 0, 255, 255, 255}},
        {"RGBA 16", png(6, 16, {0xFFFF, 0, 0, 0xFFFF, 0, 0xFFFF, 0, 0, 0, 0, 0xFFFF, 9, 0x0100, 0x0100, 0x0100, 0, 0, 0, 0, 0,
                                0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}),
         {54, 182, 18, 1, 0, 255}, tp::ColorType::Rgb8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 1, 1, 0, 0, 0, 255, 255, 255}},
        {"palette 8", png(3, 8, {0, 1, 2, 3, 0, 1}, palette), {54, 182, 18, 18, 54, 182}, tp::ColorType::Rgb8,
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 255, 0, 0, 0, 255, 0}},
        {"palette 2", png(3, 2, {0, 1, 2, 3, 0, 1}, palette), {54, 182, 18, 18, 54, 182}, tp::ColorType::Rgb8,
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 255, 0, 0, 0, 255, 0}},
    };
    for (const auto& c : cases) {
        // At 3 x 2 only passes 1, 4, 6 and 7 hold pixels; the second starts at column 4 and the
        // third and fifth below the last row. The decoder must skip the empty ones without
        // expecting filter bytes for them.
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (interlaced ? ", interlaced" : ""));
            Png file = c.png;
            file.interlaced = interlaced;
            const Bytes bytes = image_files::png_file(file);
            auto grey = decode(bytes, tp::PixelForm::Grey);
            ASSERT_TRUE(grey.ok()) << grey.error();
            // Asked for grey, a file of any colour type must come out with one byte a pixel.
            EXPECT_EQ(grey->color, tp::ColorType::L8);
            EXPECT_EQ(grey->pixels, c.grey);
            auto colour = decode(bytes, tp::PixelForm::Colour);
            ASSERT_TRUE(colour.ok()) << colour.error();
            EXPECT_EQ(colour->color, c.colour_type);
            EXPECT_EQ(colour->pixels, c.colour);
            EXPECT_EQ(std::make_pair(colour->width, colour->height), std::make_pair(3u, 2u));
        }
    }
}

// The same samples are written plainly and interlaced, and the plain decode serves as the expected
// answer.
TEST(ImageDecodePng, InterlacedPassesLandWhereTheyBelong) {
    // 10 x 9 pixels reach every one of the seven passes.
    Png file{10, 9, 8, 0, false, {}, {}};
    // Values run from 0 to 178, all different and within a byte, so a pixel put in the wrong place
    // cannot go unnoticed.
    for (std::uint16_t i = 0; i < 90; ++i) file.samples.push_back(i * 2);
    const auto plain = decode(image_files::png_file(file), tp::PixelForm::Grey);
    file.interlaced = true;
    const auto interlaced = decode(image_files::png_file(file), tp::PixelForm::Grey);
    ASSERT_TRUE(plain.ok() && interlaced.ok());
    EXPECT_EQ(interlaced->pixels, plain->pixels);
    // Guards against both decodes being wrong alike: the last sample is 89 x 2 = 178.
    EXPECT_EQ(plain->pixels[89], 178);
}

// Decoding with the turn must equal decoding straight and then calling rotate_image_cw90, for both
// formats and both pixel forms.
TEST(ImageDecodeTurned, TurnedStraightIntoPlace) {
    // Neither image is square, so a decoder that forgets to swap width and height fails: 5 x 3
    // must become 3 x 5.
    Png file{5, 3, 8, 2, false, {}, {}};
    for (std::uint16_t i = 0; i < 45; ++i) file.samples.push_back(i * 5);
    image_files::Jpeg jpeg{16, 8, 1, false, {}};
    // The left 8 x 8 block is black and the right one white, which makes the direction of the turn
    // visible. JPEG loss does not matter here, since both sides come from the same file.
    for (int i = 0; i < 128; ++i) jpeg.pixels.push_back(i % 16 < 8 ? 0 : 255);
    for (const Bytes& bytes : {image_files::png_file(file), image_files::jpeg_file(jpeg)}) {
        for (const auto form : {tp::PixelForm::Grey, tp::PixelForm::Colour}) {
            auto straight = decode(bytes, form);
            auto turned = decode(bytes, form, true);
            ASSERT_TRUE(straight.ok() && turned.ok());
            const auto expected = tp::rotate_image_cw90(*straight);
            EXPECT_EQ(std::make_pair(turned->width, turned->height), std::make_pair(expected.width, expected.height));
            EXPECT_EQ(turned->pixels, expected.pixels);
        }
    }
}

TEST(ImageDecodeJpeg, GreyColourAndProgressiveFiles) {
    // Flat 8 x 8 blocks survive JPEG at full quality within a step or two.
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        image_files::Jpeg grey{16, 8, 1, progressive, {}};
        for (int i = 0; i < 128; ++i) grey.pixels.push_back(i % 16 < 8 ? 20 : 230);
        // Colours are asked for, yet a one-component file must stay L8 instead of being widened to
        // three equal channels.
        auto g = decode(image_files::jpeg_file(grey), tp::PixelForm::Colour);
        ASSERT_TRUE(g.ok()) << g.error();
        EXPECT_EQ(g->color, tp::ColorType::L8);
        for (std::size_t i = 0; i < g->pixels.size(); ++i) {
            ASSERT_NEAR(g->pixels[i], grey.pixels[i], 2) << i;
        }

        image_files::Jpeg rgb{16, 16, 3, progressive, {}};
        // The left half is red and the right half blue, so swapped channels would show in the
        // first pixel.
        for (int i = 0; i < 256; ++i) {
            const bool red = (i % 16) < 8;
            rgb.pixels.insert(rgb.pixels.end(), {std::uint8_t(red ? 250 : 10), 10, std::uint8_t(red ? 10 : 250)});
        }
        const Bytes file = image_files::jpeg_file(rgb);
        auto colour = decode(file, tp::PixelForm::Colour);
        auto luma = decode(file, tp::PixelForm::Grey);
        ASSERT_TRUE(colour.ok() && luma.ok());
        EXPECT_EQ(colour->color, tp::ColorType::Rgb8);
        EXPECT_EQ(luma->color, tp::ColorType::L8);
        // Grey must come from the decoded RGB with this library's weights, not from the Y channel
        // stored in the file. For (250, 10, 10) the weights here give 61, while JPEG's own, with
        // 0.299 for red, give about 82.
        EXPECT_EQ(luma->pixels, tp::image_to_luma8(*colour));
        // The tolerance is wider than for grey: libjpeg's default settings store colour at half
        // resolution, so red and blue share one chroma block that is not flat.
        EXPECT_NEAR(colour->pixels[0], 250, 8);
        EXPECT_NEAR(colour->pixels[2], 10, 8);
    }
}

TEST(ImageDecodeErrors, TheRealReasonOfEachBrokenFile) {
    // Each case goes through the whole path of a print, from data URL to error text. data_url
    // labels them all as PNG, so the JPEG errors also show that the content picks the decoder.
    image_files::Jpeg jpeg{32, 32, 3, false, Bytes(32 * 32 * 3, 90)};
    const Bytes whole_jpeg = image_files::jpeg_file(jpeg);
    const Bytes half_jpeg(whole_jpeg.begin(), whole_jpeg.begin() + whole_jpeg.size() / 2);
    // A Huffman table that declares more than 256 symbols, in the header's first segment.
    Bytes crafted = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x23, 0x00};
    // Sixteen code lengths with 17 symbols each make 272, over the limit of 256. The segment
    // length agrees with that, 0x0123 = 291 = 2 + 1 + 16 + 272, so the count is the only thing
    // wrong with the table.
    for (int i = 0; i < 16; ++i) crafted.push_back(17);
    crafted.insert(crafted.end(), 272, 0x01);
    crafted.insert(crafted.end(), {0xFF, 0xD9});

    Png grey{40, 40, 8, 0, false, {}, std::vector<std::uint16_t>(1600, 7)};
    const Bytes whole_png = image_files::png_file(grey);
    const Bytes idat = image_files::zlib_compress(image_files::raw_image(grey));
    // Cut in mid-stream, but png_file wraps it in a chunk with a matching length and CRC, so the
    // fault lies in the compressed data alone.
    const Bytes short_idat(idat.begin(), idat.begin() + 20);
    Bytes damaged = whole_png;
    // The signature takes 8 bytes, IHDR 25 and the IDAT length and type 8, so the data starts at
    // 41 and this is its fifth byte, past the two-byte zlib header. The chunk's CRC is left as it
    // was.
    damaged[45] ^= 0xFF;  // inside the compressed image data

    struct Case {
        const char* name;
        Bytes file;
        // Null where the exact wording is not pinned; then only the common prefix is checked.
        const char* error;
    } cases[] = {
        {"crafted Huffman table", crafted, "Image Load Error: Bogus Huffman table definition"},
        {"truncated JPEG", half_jpeg, "Image Load Error: Premature end of JPEG file"},
        {"zero-wide PNG", image_files::png_file(Png{0, 5, 8, 0, false, {}, {}}), "Image Load Error: invalid image width"},
        {"zero-high PNG", image_files::png_file(Png{5, 0, 8, 0, false, {}, {}}), "Image Load Error: invalid image height"},
        {"short image data", image_files::png_file(grey, &short_idat), nullptr},
        {"damaged image data", damaged, "Image Load Error: IDAT stream error"},
        {"BMP", Bytes{'B', 'M', 0x3A, 0, 0, 0}, "Image Load Error: The image format could not be determined"},
        {"GIF", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0}, "Image Load Error: The image format could not be determined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = tp::decode_base64_image(data_url(c.file));
        ASSERT_FALSE(image.ok());
        if (c.error) {
            EXPECT_EQ(image.error(), c.error);
        } else {
            EXPECT_EQ(image.error().rfind("Image Load Error: ", 0), 0u) << image.error();
        }
    }
}

// Reads through open_image_rows directly, without assembling an image, since the caller sees the
// state of the reader after every row.
TEST(ImageDecodeRows, RowsComeOneAtATimeAndStopAtTheFirstFault) {
    Png file{4, 3, 8, 2, false, {}, {}};
    for (std::uint16_t i = 0; i < 36; ++i) file.samples.push_back(i);
    const Bytes bytes = image_files::png_file(file);
    tp::MemoryBudget budget;
    auto rows = tp::open_image_rows(bytes, tp::PixelForm::Colour, budget);
    ASSERT_TRUE(rows.ok()) << rows.error();
    // Four pixels of three bytes. The buffer passed to next_row is sized to match.
    ASSERT_EQ((*rows)->row_bytes(), 12u);
    std::vector<std::uint8_t> row(12);
    for (std::uint16_t y = 0; y < 3; ++y) {
        ASSERT_TRUE((*rows)->next_row(row).ok());
        // Samples count up from 0, so row y begins with y x 12; a skipped or repeated row would
        // show.
        EXPECT_EQ(row[0], y * 12);
    }
    // Asking for a row past the last one is an error, not a repeat of the last row.
    EXPECT_FALSE((*rows)->next_row(row).ok());

    // Image data that ends after its first rows: those rows come, then the fault, then nothing.
    Png tall{64, 64, 8, 0, false, {}, std::vector<std::uint16_t>(64 * 64, 99)};
    const Bytes all = image_files::zlib_compress(image_files::raw_image(tall));
    Bytes raw = image_files::raw_image(tall);
    // A raw row is one filter byte and 64 pixels, so this keeps exactly ten of the 64 rows.
    raw.resize(65 * 10);
    const Bytes ten_rows = image_files::zlib_compress(raw);
    const Bytes cut(ten_rows.begin(), ten_rows.end() - 4);  // without its checksum: the stream goes on
    const Bytes truncated = image_files::png_file(tall, &cut);
    auto partial = tp::open_image_rows(truncated, tp::PixelForm::Grey, budget);
    ASSERT_TRUE(partial.ok()) << partial.error();
    std::vector<std::uint8_t> line(64);
    int good = 0;
    while ((*partial)->next_row(line).ok()) ++good;
    // The exact number of good rows is left open, because it depends on how far ahead the decoder
    // reads; it need only deliver some rows and not pretend to have all 64.
    EXPECT_GE(good, 1);
    EXPECT_LT(good, 64);
    // The fault must stick: a reader that has failed may not start handing out rows again.
    EXPECT_FALSE((*partial)->next_row(line).ok());
    (void)all;
}

TEST(ImageDecodeBudget, CountsTheDecodersOwnBuffers) {
    // 1000 x 100 RGBA at 16 bits, asked for grey: libspng's rows and inflate state, our row and
    // the image itself are all counted.
    Png file{1000, 100, 16, 6, false, {}, std::vector<std::uint16_t>(1000 * 100 * 4, 0x4000)};
    const Bytes bytes = image_files::png_file(file);
    tp::MemoryBudget budget;
    auto image = tp::load_image(bytes, {tp::PixelForm::Grey, false}, budget);
    ASSERT_TRUE(image.ok()) << image.error();
    // A decoded row is counted as RGB, three bytes a pixel, even though grey is wanted. A file row
    // has four samples of two bytes a pixel, plus its filter byte.
    const std::uint64_t image_bytes = 1000 * 100, decoded_row = 1000 * 3, file_row = 1000 * 8 + 1;
    // Two file rows, because undoing a PNG filter needs the row above as well, and 32 KiB for the
    // window of inflate. Together: 100000 + 3000 + 16002 + 32768 = 151770 bytes at least.
    EXPECT_GE(budget.peak(), image_bytes + decoded_row + 2 * file_row + 32 * 1024);
    // `image` is still alive at this point, so its 100000 bytes must remain charged to the budget.
    EXPECT_EQ(budget.used(), image_bytes);  // everything but the image was given back
}

#if defined(__SANITIZE_ADDRESS__)
// Switches off only the limit on memory growth below; the error texts are checked in either build.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(ImageDecodeBudget, CraftedFilesFailBeforeTheirBuffersExist) {
    // Small files whose headers ask for gigabytes. Each is refused from what its header says,
    // so the decoding process never grows: its peak stays far below the bound.
    image_files::Jpeg small{8, 8, 1, true, Bytes(64, 128)};
    // libjpeg holds all coefficients of a progressive file at once, two bytes each: 16000 x 16000
    // of them take 512 MB, whatever the size of the output.
    const Bytes progressive = image_files::jpeg_file(small);
    image_files::Jpeg small_rgb{8, 8, 3, false, Bytes(192, 128)};
    const Bytes baseline = image_files::jpeg_file(small_rgb);
    // Stands in as image data for the huge PNG headers. Passing it also keeps png_file from
    // building scanlines out of `samples`, which is empty in those cases.
    const Bytes tiny_idat = image_files::zlib_compress(Bytes(64, 0));
    // An ancillary chunk that inflates to 40 MiB: a colour profile nobody reads.
    Bytes iccp = {'p', 'r', 'o', 'f', 'i', 'l', 'e', 0, 0};
    // Zeros shrink about a thousandfold, so the file itself stays small.
    const Bytes profile = image_files::zlib_zeros(std::size_t{40} << 20);
    iccp.insert(iccp.end(), profile.begin(), profile.end());
    // A single pixel, so nothing but the profile can make this file too large.
    Png one{1, 1, 8, 0, false, {}, {0}};
    Bytes with_profile = image_files::png_file(one);
    Bytes profile_chunk;
    image_files::chunk(profile_chunk, "iCCP", iccp);
    // Offset 33 is just after the signature (8 bytes) and IHDR (25): PNG wants iCCP ahead of the
    // image data.
    with_profile.insert(with_profile.begin() + 33, profile_chunk.begin(), profile_chunk.end());

    const char* too_large = "Image Load Error: The image is too large to decode";
    struct Case {
        const char* name;
        Bytes file;
        tp::PixelForm form;
        const char* error;
    } cases[] = {
        {"GIF of 65535 x 65535", Bytes{'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0xF7, 0, 0},
         tp::PixelForm::Colour, "Image Load Error: The image format could not be determined"},
        {"progressive JPEG of 16000 x 16000", image_files::with_jpeg_size(progressive, 16000, 16000), tp::PixelForm::Grey,
         too_large},
        {"JPEG of 65500 x 65500", image_files::with_jpeg_size(baseline, 65500, 65500), tp::PixelForm::Colour, too_large},
        {"16-bit RGBA PNG of 60000 x 60000", image_files::png_file(Png{60000, 60000, 16, 6, false, {}, {}}, &tiny_idat),
         tp::PixelForm::Colour, too_large},
        {"interlaced PNG of 20000 x 15000", image_files::png_file(Png{20000, 15000, 8, 0, true, {}, {}}, &tiny_idat),
         tp::PixelForm::Grey, too_large},
        {"PNG of 1 x 2^31-1", image_files::png_file(Png{1, 0x7FFFFFFF, 8, 0, false, {}, {}}, &tiny_idat),
         tp::PixelForm::Grey, too_large},
        {"PNG with a 40 MiB profile", with_profile, tp::PixelForm::Grey, too_large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file gets a process of its own, because peak resident memory never falls: measured
        // in one process, an early case would hide the growth of a later one.
        const auto decoded = image_files::decode_in_child(data_url(c.file), {c.form, false});
        EXPECT_EQ(decoded.answer, c.error);
        // Growth stays at -1 when the child gave no readable answer, for instance because it
        // crashed, so this shows that a measurement was made.
        EXPECT_GE(decoded.growth_kib, 0);
        // Under AddressSanitizer freed memory stays in its quarantine, so growth says nothing there.
        if (!kAddressSanitizer) EXPECT_LT(decoded.growth_kib, 40 * 1024)
            << "grew " << decoded.growth_kib / 1024 << " MiB for a " << c.file.size() << "-byte file";
    }
}
