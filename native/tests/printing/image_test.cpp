/*
 * Checks the image helpers behind a print: millimetres to dots, strict base64, picking the image
 * out of a data URL, grey and RGBA conversion, the quarter turn, PNG encoding and the packed
 * one-bit rows. Most tests are tables of inputs with the exact answer expected, error texts
 * included, so a changed wording fails here too. Images are built in memory by two small helpers,
 * and where a file is needed it is encoded first and then read back through the decoder. The tests
 * share no state and can run in any order.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "printing/image.h"
#include "printing/image_files.h"

namespace tp = tiklon::printing;
using image_files::data_url;

namespace {

// `values` must hold w x h bytes, row by row; nothing here checks it.
tp::Image grey_image(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> values) {
    return tp::Image{w, h, tp::ColorType::L8, std::move(values)};
}

// A failed encode is recorded as a test failure and gives an empty file, so the caller goes on
// without touching a missing value.
std::vector<std::uint8_t> png_of(const tp::Image& image) {
    auto png = tp::encode_png(image);
    EXPECT_TRUE(png.ok()) << png.error();
    return png.ok() ? *png : std::vector<std::uint8_t>{};
}

}  // namespace

// Dots are mm x dpi / 25.4, so 0.25 mm at 254 dpi is 2.5 and rounds to 3, and -0.25 mm rounds to
// -3. Results beyond 32 bits stop at the nearest limit, while NaN and a resolution of 0 give 0.
TEST(ImageMmToDots, RoundsHalvesAwayAndSaturates) {
    struct Case {
        double mm;
        std::int32_t dpi;
        std::int32_t dots;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {50, 203, 400},       {30, 203, 240},         {25.4, 203, 203},
        {-1, 203, -8},        {0.25, 254, 3},         {0.15, 254, 2},
        {-0.25, 254, -3},     {1e12, 1, 2147483647},  {1e12, 203, 2147483647},
        {-1e12, 203, -2147483647 - 1},                {nan, 203, 0},
        {std::numeric_limits<double>::infinity(), 203, 2147483647},
        {10, 0, 0},           {2.0, 203, 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tp::mm_to_dots(c.mm, c.dpi), c.dots) << c.mm << " mm at " << c.dpi;
    }
}

// The offset in an error counts from the start of the text and names the first byte at fault; for
// padding in the wrong place that is the first `=` (byte 61). Line breaks are refused like any
// other foreign byte.
TEST(ImageBase64, RefusesNonCanonicalText) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Bits of the last symbol that belong to no byte must be zero. In `QR==` R is 17, binary
    // 010001, and its low four bits are left over, so it is refused although a lax decoder would
    // read it as `QQ==`.
    const Case cases[] = {
        {"QUJD\nQUJD", "Invalid byte 10, offset 4."},
        {"QU*D", "Invalid byte 42, offset 2."},
        {"A===", "Invalid byte 61, offset 1."},
        {"QQ==QUJD", "Invalid byte 61, offset 2."},
        {"QQ=A", "Invalid byte 61, offset 2."},
        {"QUJDQ", "Encoded text cannot have a 6-bit remainder."},
        {"QUJ", "Invalid padding"},
        {"QQ", "Invalid padding"},
        {"QQ=", "Invalid padding"},
        {"QR==", "Invalid last symbol 82, offset 1."},
        {"QUK=", "Invalid last symbol 75, offset 2."},
        {"\xC3\xA9", "Invalid byte 195, offset 0."},
    };
    for (const auto& c : cases) {
        auto decoded = tp::decode_base64(c.text);
        ASSERT_FALSE(decoded.ok()) << c.text;
        EXPECT_EQ(decoded.error(), c.error) << c.text;
    }
}

// Lengths 0 to 4 cover each remainder of a division by three, and so no padding, two signs and
// one.
TEST(ImageBase64, RoundTripsEveryRemainder) {
    for (std::string plain : {"", "A", "AB", "ABC", "ABCD", "\xff\x00\x10"}) {
        std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
        const std::string text = tp::encode_base64(bytes.data(), bytes.size());
        auto back = tp::decode_base64(text);
        ASSERT_TRUE(back.ok()) << text << ": " << back.error();
        EXPECT_EQ(*back, bytes) << text;
    }
    // Fixed answers as well, because a round trip alone would pass if both directions shared the
    // same mistake.
    EXPECT_EQ(tp::encode_base64(reinterpret_cast<const std::uint8_t*>("ABC"), 3), "QUJD");
    EXPECT_EQ(tp::encode_base64(reinterpret_cast<const std::uint8_t*>("A"), 1), "QQ==");
}

TEST(ImageBase64Text, AnswersTheErrorTexts) {
    const std::string png = tp::encode_base64(png_of(grey_image(1, 1, {0})).data(),
                                              png_of(grey_image(1, 1, {0})).size());
    std::string with_break = png;
    // Offset 8 is counted within the piece after the comma, so the `x,` put in front later does
    // not shift it. Only the first of the two breaks is reported.
    with_break.insert(8, "\n");
    with_break.insert(20, "\n");
    struct Case {
        std::string text;
        std::string error;
    };
    // The first three have no piece to decode: nothing after the comma, no comma at all, and
    // nothing between two commas. The others fail one stage later each, in the base64 and then in
    // recognising the format; the prefix of the text tells which.
    const Case cases[] = {
        {"data:image/png;base64,", "Invalid base64 image data"},
        {png, "Invalid base64 image data"},
        {"data:image/png;base64,,", "Invalid base64 image data"},
        {"x," + with_break, "Base64 Decode Error: Invalid byte 10, offset 8."},
        {"x,QR==", "Base64 Decode Error: Invalid last symbol 82, offset 1."},
        {"x,AAAA", "Image Load Error: The image format could not be determined"},
    };
    for (const auto& c : cases) {
        auto image = tp::decode_base64_image(c.text);
        ASSERT_FALSE(image.ok()) << c.text;
        EXPECT_EQ(image.error(), c.error) << c.text;
    }
    // A PNG signature with nothing after it is a broken PNG, not an unknown format.
    auto truncated = tp::decode_base64_image("x,iVBORw0KGgo=");
    ASSERT_FALSE(truncated.ok());
    EXPECT_EQ(truncated.error().rfind("Image Load Error: ", 0), 0u) << truncated.error();
    EXPECT_EQ(truncated.error().find("could not be determined"), std::string::npos);
}

TEST(ImageBase64Text, ReadsOnlyThePieceBetweenTheFirstTwoCommas) {
    const auto file = png_of(grey_image(2, 1, {0, 255}));
    const std::string piece = tp::encode_base64(file.data(), file.size());
    // What stands before the first comma is not examined, so `x` and a text media type both work,
    // and whatever follows a second comma is ignored.
    for (const std::string& text : {"x," + piece, "x," + piece + ",not base64 at all!",
                                    "data:text/plain," + piece}) {
        auto image = tp::decode_base64_image(text);
        ASSERT_TRUE(image.ok()) << image.error();
        EXPECT_EQ(image->width, 2u);
        EXPECT_EQ(image->height, 1u);
        EXPECT_EQ(tp::image_to_luma8(*image), (std::vector<std::uint8_t>{0, 255}));
    }
}

TEST(ImageBase64Text, RecognisesTheFormatFromTheContent) {
    // A JPEG sent under a PNG media type still prints.
    image_files::Jpeg jpeg{16, 8, 1, false, {}};
    for (int i = 0; i < 128; ++i) jpeg.pixels.push_back(i % 16 < 8 ? 0 : 255);
    auto image = tp::decode_base64_image(data_url(image_files::jpeg_file(jpeg)));
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(std::make_pair(image->width, image->height), std::make_pair(16u, 8u));
    // JPEG is lossy, so black and white are only expected to come close.
    EXPECT_LT(tp::image_to_luma8(*image)[0], 8);
    EXPECT_GT(tp::image_to_luma8(*image)[15], 247);
}

// The fourth pixel is (1, 1, 1) with alpha 0 and must still give 1: the weights add up to 10000,
// so equal channels keep their value.
TEST(ImageToLuma8, WeighsColoursAndIgnoresAlpha) {
    const tp::Image rgba{5, 1, tp::ColorType::Rgba8,
                         {255, 0, 0, 255,   0, 255, 0, 255,   0, 0, 255, 255,
                          1, 1, 1, 0,       0, 0, 0, 0}};
    EXPECT_EQ(tp::image_to_luma8(rgba), (std::vector<std::uint8_t>{54, 182, 18, 1, 0}));
    const tp::Image la{2, 1, tp::ColorType::La8, {7, 0, 200, 255}};
    EXPECT_EQ(tp::image_to_luma8(la), (std::vector<std::uint8_t>{7, 200}));
}

TEST(ImageToLuma8, EveryColourGivesItsWeightedSumsQuotient) {
    // RGB and RGBA rows are weighed eight pixels at a time in single precision: each of the 2^24
    // colours must still give (2126 R + 7152 G + 722 B) / 10000, remainder dropped, in every alpha.
    constexpr std::size_t kPixels = 65536 + 13;  // more past the last whole step of eight
    for (const auto type : {tp::ColorType::Rgb8, tp::ColorType::Rgba8}) {
        const std::size_t step = tp::channel_count(type);
        // 65549 pixels are 8193 steps of eight and five over, so the code for the leftover pixels
        // is exercised too.
        std::vector<std::uint8_t> pixels(kPixels * step), grey(kPixels);
        std::size_t wrong = 0;
        for (unsigned r = 0; r < 256; ++r) {
            for (std::size_t i = 0; i < kPixels; ++i) {
                // Green and blue come from the high and low byte of this index and red from the
                // outer loop; past 65536 the first colours simply repeat.
                const std::size_t c = i % 65536;
                std::uint8_t* p = &pixels[i * step];
                p[0] = static_cast<std::uint8_t>(r);
                p[1] = static_cast<std::uint8_t>(c >> 8);
                p[2] = static_cast<std::uint8_t>(c);
                // Alpha changes from pixel to pixel, so one that leaked into the sum would show.
                if (step == 4) p[3] = static_cast<std::uint8_t>(i * 7);
            }
            tp::pixels_to_luma8(pixels.data(), type, kPixels, grey.data());
            for (std::size_t i = 0; i < kPixels; ++i) {
                const std::uint8_t* p = &pixels[i * step];
                // Integer arithmetic gives the exact reference; the sum is at most 10000 x 255,
                // far from overflowing.
                const unsigned expected = (2126 * p[0] + 7152 * p[1] + 722 * p[2]) / 10000;
                // `wrong` counts each mismatch, but only the first is printed; a systematic error
                // would otherwise flood the log with millions of lines.
                if (grey[i] != expected && wrong++ == 0) {
                    ADD_FAILURE() << step << " bytes a pixel, colour " << r << " " << i % 65536 << ": " << int(grey[i]);
                }
            }
        }
        EXPECT_EQ(wrong, 0u) << step << " bytes a pixel";
    }
}

TEST(ImageToRgba8, ReplicatesGreyAndFillsAlpha) {
    EXPECT_EQ(tp::image_to_rgba8(grey_image(1, 1, {9})), (std::vector<std::uint8_t>{9, 9, 9, 255}));
    const tp::Image rgb{1, 1, tp::ColorType::Rgb8, {1, 2, 3}};
    EXPECT_EQ(tp::image_to_rgba8(rgb), (std::vector<std::uint8_t>{1, 2, 3, 255}));
}

TEST(ImageRotateCw90, MovesEachPixelAndSwapsTheSize) {
    // 1 2 3   turns into   4 1
    // 4 5 6                5 2
    //                      6 3
    const auto turned = tp::rotate_image_cw90(grey_image(3, 2, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(turned.width, 2u);
    EXPECT_EQ(turned.height, 3u);
    EXPECT_EQ(turned.pixels, (std::vector<std::uint8_t>{4, 1, 5, 2, 6, 3}));
}

TEST(ImageEncodePng, DecodesBackToTheSameColours) {
    // Alpha takes no part in a print: the decode keeps the colours alone.
    const tp::Image rgba{2, 2, tp::ColorType::Rgba8,
                         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    const auto file = png_of(rgba);
    auto back = tp::load_image_from_memory(file.data(), file.size());
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->color, tp::ColorType::Rgb8);
    EXPECT_EQ(back->pixels, (std::vector<std::uint8_t>{1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15}));
    const auto grey = grey_image(3, 1, {0, 128, 255});
    const auto grey_file = png_of(grey);
    auto grey_back = tp::load_image_from_memory(grey_file.data(), grey_file.size());
    ASSERT_TRUE(grey_back.ok()) << grey_back.error();
    EXPECT_EQ(grey_back->color, tp::ColorType::L8);
    EXPECT_EQ(grey_back->pixels, grey.pixels);
    // An image without pixels cannot be written as PNG, so the encoder must report an error.
    EXPECT_FALSE(tp::encode_png(grey_image(0, 0, {})).ok());
}

// A set bit is a dark dot, with the leftmost pixel in the highest bit; grey 127 is still dark and
// 128 is not. Inverting flips whole bytes, unused bits at the end included: ten black pixels give
// FF C0, and inverted 00 3F.
TEST(ImageMonochromeRows, ThresholdPolarityAndPadding) {
    struct Case {
        std::uint32_t width;
        std::uint8_t grey;
        bool invert;
        std::vector<std::uint8_t> row;
    };
    const Case cases[] = {
        {1, 0, false, {0x80}},          {1, 0, true, {0x7F}},
        {1, 255, false, {0x00}},        {1, 255, true, {0xFF}},
        {8, 0, false, {0xFF}},          {8, 0, true, {0x00}},
        {10, 0, false, {0xFF, 0xC0}},   {10, 0, true, {0x00, 0x3F}},
        {10, 255, true, {0xFF, 0xFF}},  {3, 127, false, {0xE0}},
        {3, 128, false, {0x00}},        {3, 128, true, {0xFF}},
    };
    for (const auto& c : cases) {
        const auto bitmap = tp::image_to_monochrome_rows(
            grey_image(c.width, 2, std::vector<std::uint8_t>(c.width * 2, c.grey)), c.invert);
        EXPECT_EQ(bitmap.bytes_per_row, c.row.size());
        EXPECT_EQ(bitmap.rows, 2u);
        // Two equal rows are expected back to back, which shows that each row starts on a new
        // byte.
        std::vector<std::uint8_t> both = c.row;
        both.insert(both.end(), c.row.begin(), c.row.end());
        EXPECT_EQ(bitmap.data, both) << "width " << c.width << " grey " << int(c.grey)
                                     << " invert " << c.invert;
    }
}

// Alpha 0 does not turn black into paper white: the colour alone decides, as in the grey
// conversion.
TEST(ImageMonochromeRows, TransparentBlackIsDarkAndEmptyImagesGiveNoBytes) {
    const tp::Image clear_black{1, 1, tp::ColorType::Rgba8, {0, 0, 0, 0}};
    EXPECT_EQ(tp::image_to_monochrome_rows(clear_black, false).data,
              (std::vector<std::uint8_t>{0x80}));
    // Zero width gives rows of no bytes, but the row count is kept, and inverting must not produce
    // a padding byte.
    const auto empty = tp::image_to_monochrome_rows(grey_image(0, 5, {}), true);
    EXPECT_EQ(empty.bytes_per_row, 0u);
    EXPECT_EQ(empty.rows, 5u);
    EXPECT_TRUE(empty.data.empty());
}
