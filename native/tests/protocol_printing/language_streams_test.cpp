/*
 * Checks the bytes that four printer-language builders produce for a label, both against literal
 * text and by decoding them back into dots. The tests pass an image and a Geometry to build(),
 * which calls the builder of the chosen language, then search the result as text or hand it to
 * stream_test::decode_graphic. The geometry defaults are shared, so literals such as ^FO8,16 and
 * GW8,16 follow from them. ZPL and CPCL carry the graphic as hex with dark bits set, TSPL and EPL
 * as raw bytes with dark bits clear, and the expected values differ accordingly.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "protocol_printing/cpcl.h"
#include "protocol_printing/epl.h"
#include "protocol_printing/tspl.h"
#include "protocol_printing/zpl.h"
#include "protocol_printing/stream_decoder.h"

namespace tp = tiklon::printing;
namespace pp = tiklon::protocol_printing;
using stream_test::Language;

namespace {

// The values are one byte per pixel, row by row, 0 for black and 255 for white; with a zero side
// there are none.
tp::Image grey_image(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> values) {
    return tp::Image{w, h, tp::ColorType::L8, std::move(values)};
}

// Sizes and offsets are in millimetres. At 203 dpi the defaults give 400 × 240 dots and an origin
// of 8, 16 (2 × 203 / 25.4 = 15.98, rounded). x and y differ, so swapping them changes the stream.
struct Geometry {
    double width = 50, height = 30, x = 1, y = 2;
    std::int32_t dpi = 203, depth = 12;
};

pp::Stream build(Language language, const tp::Image& image, const Geometry& g = {}) {
    switch (language) {
        case Language::Zpl:
            return pp::build_zpl_commands(image, g.width, g.height, g.x, g.y, g.dpi, g.depth);
        case Language::Tspl: {
            // Only this builder returns a Result. A failure is recorded against the running test
            // and an empty stream comes back, so a case that is meant to fail has to call the
            // builder directly, as ImagesWithoutPixels does.
            auto stream = pp::build_tspl_commands(image, g.width, g.height, g.x, g.y, g.dpi, g.depth);
            EXPECT_TRUE(stream.ok());
            return stream.ok() ? *stream : pp::Stream{};
        }
        case Language::Epl:
            return pp::build_epl_commands(image, g.width, g.height, g.x, g.y, g.dpi, g.depth);
        // CPCL gets no label width, so changing g.width has no effect on this stream.
        case Language::Cpcl:
            return pp::build_cpcl_commands(image, g.height, g.x, g.y, g.dpi, g.depth);
    }
    // Every enumerator returns above; only a value outside the enum gets here.
    return {};
}

// Built from an iterator range, so zero bytes inside a binary graphic stay in the string instead
// of ending it.
std::string text_of(const pp::Stream& s) { return {s.begin(), s.end()}; }

// The order has to match the expected[] array in DarknessTable, which is indexed with the same i.
constexpr Language kLanguages[] = {Language::Zpl, Language::Tspl, Language::Epl, Language::Cpcl};

// 10 × 2: the top row black, the bottom row white.
tp::Image worked_example() {
    std::vector<std::uint8_t> px(20, 255);
    std::fill(px.begin(), px.begin() + 10, 0);
    return grey_image(10, 2, px);
}

}  // namespace

TEST(LanguageStreams, WorkedExampleByteForByte) {
    // The explicit length is needed because the first byte is zero. Ten dark dots clear the first
    // ten bits of the top row, leaving 00 3F, and the white row is FF FF; in hex with dark bits
    // set the same rows are FFC0 and 0000.
    const std::string binary("\x00\x3F\xFF\xFF", 4);
    const struct {
        Language language;
        std::string expected;
    } cases[] = {
        {Language::Zpl,
         "^XA\r\n^MD5\r\n^PW400\r\n^LL240\r\n^FO8,16\r\n^GFA,4,4,2,FFC00000\r\n^PQ1\r\n^XZ"},
        {Language::Tspl,
         "SIZE 50.00 mm,30.00 mm\r\nGAP 2 mm, 0 mm\r\nDIRECTION 1\r\nREFERENCE 0, 0\r\n"
         "SET TEAR ON\r\nCLS\r\nDENSITY 8\r\nSPEED 4\r\nBITMAP 8,16,2,2,0," + binary +
             "\r\nPRINT 1\r\n"},
        {Language::Epl, "N\r\nq400\r\nQ240,16\r\nD2\r\nGW8,16,2,2," + binary + "\r\nP1\r\n"},
        {Language::Cpcl, "! 0 200 200 240 1\r\nDENSITY 2\r\nBITMAP 8 16 16 2 FFC00000\r\nPRINT\r\n"},
    };
    for (const auto& c : cases) {
        const auto stream = build(c.language, worked_example());
        EXPECT_EQ(text_of(stream), c.expected) << int(c.language);
        EXPECT_EQ(build(c.language, worked_example()), stream) << "not repeatable";
    }
}

// Depths 0 and 16 must give the same commands as 12. For 7, 12 and 15 the ZPL value is the depth
// minus 7. The trailing \r keeps "DENSITY 1" from matching "DENSITY 12", and the \n before EPL's D
// ties it to the start of a line.
TEST(LanguageStreams, DarknessTable) {
    const struct {
        std::int32_t depth;
        const char *zpl, *tspl, *epl, *cpcl;
    } cases[] = {
        {7, "^MD0\r", "DENSITY 3\r", "\nD1\r", "DENSITY 1\r"},
        {15, "^MD8\r", "DENSITY 12\r", "\nD3\r", "DENSITY 3\r"},
        {12, "^MD5\r", "DENSITY 8\r", "\nD2\r", "DENSITY 2\r"},
        {0, "^MD5\r", "DENSITY 8\r", "\nD2\r", "DENSITY 2\r"},
        {16, "^MD5\r", "DENSITY 8\r", "\nD2\r", "DENSITY 2\r"},
    };
    for (const auto& c : cases) {
        Geometry g;
        g.depth = c.depth;
        const char* expected[] = {c.zpl, c.tspl, c.epl, c.cpcl};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NE(text_of(build(kLanguages[i], worked_example(), g)).find(expected[i]),
                      std::string::npos)
                << "depth " << c.depth << " language " << i;
        }
    }
}

// Negative offsets become 0 in all four languages, but a negative height becomes 0 only in ZPL.
// TSPL writes it in millimetres as given, and EPL and CPCL carry it in dots as -240.
TEST(LanguageStreams, NegativeSizesAndOffsets) {
    Geometry g;
    g.height = -30;
    g.x = -1;
    g.y = -1;
    const struct {
        Language language;
        std::vector<std::string> parts;
    } cases[] = {
        {Language::Zpl, {"^LL0\r\n", "^FO0,0\r\n"}},
        {Language::Tspl, {"SIZE 50.00 mm,-30.00 mm\r\n", "BITMAP 0,0,"}},
        {Language::Epl, {"Q-240,16\r\n", "GW0,0,"}},
        {Language::Cpcl, {"! 0 200 200 -240 1\r\n", "BITMAP 0 0 "}},
    };
    for (const auto& c : cases) {
        const auto text = text_of(build(c.language, worked_example(), g));
        for (const auto& part : c.parts) {
            EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
        }
    }
    // EPL treats width unlike height: -50 mm gives q0, although the height above came through as
    // Q-240.
    g.width = -50;
    EXPECT_NE(text_of(build(Language::Zpl, worked_example(), g)).find("^PW0\r\n"), std::string::npos);
    EXPECT_NE(text_of(build(Language::Epl, worked_example(), g)).find("\nq0\r\n"), std::string::npos);
}

// 0.125 and 0.375 are exact in binary and so real ties, which go to the even digit: 0.12 and 0.38.
// 1.005 is stored slightly below its decimal value and gives 1.00. Multiplying by 100 and rounding
// half up would turn 0.125 into 0.13.
TEST(LanguageStreams, TsplMillimetresFromTheExactValue) {
    const struct {
        double mm;
        std::string text;
    } cases[] = {{50, "50.00"}, {50.8, "50.80"}, {0.125, "0.12"}, {0.375, "0.38"},
                 {1.005, "1.00"}, {101.6, "101.60"}, {1e6, "1000000.00"}};
    for (const auto& c : cases) {
        Geometry g;
        g.width = c.mm;
        EXPECT_EQ(text_of(build(Language::Tspl, worked_example(), g)).substr(0, 5 + c.text.size()),
                  "SIZE " + c.text);
    }
}

// Unused bits at the end of a row must come out white, which means clear in ZPL and CPCL but set
// in TSPL and EPL; ten dark pixels are therefore FF C0 or 00 3F. Grey 128 separates the languages:
// TSPL prints it dark (7F), the other three leave it white.
TEST(LanguageStreams, PaddingBitsAndTheGrey128) {
    // Per language: the graphic bytes of one row of an all-dark image of the width, and of a
    // 1-pixel image of grey 128.
    const struct {
        Language language;
        std::string w1, w8, w10, grey128;
    } cases[] = {
        {Language::Zpl, "80", "FF", "FFC0", "00"},
        {Language::Cpcl, "80", "FF", "FFC0", "00"},
        {Language::Tspl, std::string("\x7F", 1), std::string("\x00", 1), std::string("\x00\x3F", 2),
         std::string("\x7F", 1)},
        {Language::Epl, std::string("\x7F", 1), std::string("\x00", 1), std::string("\x00\x3F", 2),
         std::string("\xFF", 1)},
    };
    // The graphic ends right before the line that prints the label.
    const auto graphic_bytes = [](Language language, const pp::Stream& stream, std::size_t n) {
        // Indexed by the value of the enumerator, so the entries have to follow the order of
        // Language.
        static const char* const kLastLine[] = {"\r\n^PQ1", "\r\nPRINT 1", "\r\nP1", "\r\nPRINT"};
        const std::string s = text_of(stream);
        const bool hex = language == Language::Zpl || language == Language::Cpcl;
        const std::size_t len = hex ? 2 * n : n;
        // Cuts the graphic backwards from its end. The last match of the closing line is taken
        // because binary data before it could hold the same bytes. For n = 2 this reads four
        // characters of hex or two raw bytes.
        return s.substr(s.rfind(kLastLine[int(language)]) - len, len);
    };
    for (const auto& c : cases) {
        const struct {
            std::uint32_t width;
            std::uint8_t grey;
            const std::string& expected;
        } images[] = {{1, 0, c.w1}, {8, 0, c.w8}, {10, 0, c.w10}, {1, 128, c.grey128}};
        for (const auto& im : images) {
            const auto stream = build(c.language, grey_image(im.width, 1,
                                                             std::vector<std::uint8_t>(im.width, im.grey)));
            // Rounds up to whole bytes: 1 and 8 pixels need one, 10 need two.
            const std::size_t n = (im.width + 7) / 8;
            EXPECT_EQ(graphic_bytes(c.language, stream, n), im.expected)
                << int(c.language) << " width " << im.width << " grey " << int(im.grey);
        }
    }
}

// An image without pixels is an error only for TSPL; the others still write a graphic command with
// no data. EPL and CPCL keep the 3 rows of the 0 × 3 image, while ZPL writes 0 for all its counts.
TEST(LanguageStreams, ImagesWithoutPixels) {
    const auto empty = grey_image(0, 3, {});
    auto tspl = pp::build_tspl_commands(empty, 50, 30, 0, 0, 203, 12);
    ASSERT_FALSE(tspl.ok());
    EXPECT_EQ(tspl.error(), "Invalid image size");
    EXPECT_FALSE(pp::build_tspl_commands(grey_image(4, 0, {}), 50, 30, 0, 0, 203, 12).ok());
    EXPECT_NE(text_of(build(Language::Zpl, empty)).find("^GFA,0,0,0,\r\n"), std::string::npos);
    EXPECT_NE(text_of(build(Language::Epl, empty)).find("GW8,16,0,3,\r\nP1"), std::string::npos);
    EXPECT_NE(text_of(build(Language::Cpcl, empty)).find("BITMAP 8 16 0 3 \r\nPRINT"),
              std::string::npos);
}

TEST(LanguageStreams, RoundTripBackToTheThresholdedImage) {
    // An odd width, every grey level including both sides of each threshold, colour and grey.
    std::mt19937 random(7);
    // 21 pixels leave three padding bits in the third byte, hence the decoded width of 24 dots
    // below.
    const std::uint32_t w = 21, h = 13;
    std::vector<std::uint8_t> rgb(w * h * 3);
    for (auto& v : rgb) v = static_cast<std::uint8_t>(random());
    const tp::Image colour{w, h, tp::ColorType::Rgb8, rgb};
    std::vector<std::uint8_t> ramp(w * h);
    // Cycles through 120 to 135, so 127, 128 and 129 each occur many times.
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(120 + i % 16);
    const tp::Image grey = grey_image(w, h, ramp);

    for (const tp::Image* image : {&colour, &grey}) {
        const auto luma = tp::image_to_luma8(*image);
        for (const Language language : kLanguages) {
            const auto graphic = stream_test::decode_graphic(language, build(language, *image));
            ASSERT_TRUE(graphic.has_value()) << int(language);
            EXPECT_EQ(graphic->x, 8);
            EXPECT_EQ(graphic->y, 16);
            ASSERT_EQ(graphic->width_dots, 24u);
            ASSERT_EQ(graphic->rows, h);
            // Dark means a luma below this number, so 128 is dark in TSPL and white elsewhere.
            const int threshold = language == Language::Tspl ? 129 : 128;
            for (std::uint32_t y = 0; y < h; ++y) {
                for (std::uint32_t x = 0; x < graphic->width_dots; ++x) {
                    // The test on x comes first: it makes the padding dots expected white and
                    // keeps the lookup from running into the next row, or past the end on the last
                    // one.
                    const bool expected = x < w && luma[y * w + x] < threshold;
                    ASSERT_EQ(graphic->dark[y * graphic->width_dots + x], expected)
                        << int(language) << " at " << x << "," << y;
                }
            }
        }
    }
}

// A ZPL graphic field holds at most 99,999 bytes; a printer takes a larger count as 99,999 and
// drops the rest of the label. Over the limit the graphic goes in bands of whole rows, each with
// its own origin; within it, one field as before.
TEST(LanguageStreams, ZplGraphicFieldsStayWithinTheirByteCount) {
    struct Case {
        const char* what;
        std::uint32_t width, height;
        std::int32_t dpi;
        std::vector<std::uint64_t> fields;
    };
    const auto mm = [](double inches, std::int32_t dpi) { return std::uint32_t(tp::mm_to_dots(inches * 25.4, dpi)); };
    // Each field but the last holds as many whole rows as fit in 99,999 bytes. At 203 dpi, 4 × 6
    // in is 812 × 1218 dots at 102 bytes a row: 980 rows take 99,960 bytes and the other 238 take
    // 24,276. A width of 24 is 3 bytes a row, so 33,333 rows meet the limit exactly.
    const Case cases[] = {
        {"at the limit", 24, 33'333, 203, {99'999}},
        {"one row over", 24, 33'334, 203, {99'999, 3}},
        {"4 x 6 in at 203 dpi", mm(4, 203), mm(6, 203), 203, {99'960, 24'276}},
        {"4 x 6 in at 300 dpi", mm(4, 300), mm(6, 300), 300, {99'900, 99'900, 70'200}},
        {"4 x 6 in at 600 dpi", mm(4, 600), mm(6, 600), 600, {99'900, 99'900, 99'900, 99'900, 99'900, 99'900,
                                                              99'900, 99'900, 99'900, 99'900, 81'000}},
    };
    std::mt19937 random(11);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> grey(std::size_t(c.width) * c.height);
        // About one pixel in three is black. The irregular rows make a lost, repeated or shifted
        // band show up in the comparison below, which a uniform image would hide.
        for (auto& v : grey) v = random() % 3 ? 255 : 0;
        const auto image = grey_image(c.width, c.height, grey);
        Geometry g;
        g.dpi = c.dpi;
        const auto stream = build(Language::Zpl, image, g);
        // Reads the counts as written. decode_graphic caps them at the limit and rejects a band
        // that does not start where the previous one ended, so the two checks cover different
        // mistakes.
        EXPECT_EQ(stream_test::zpl_field_sizes(stream), c.fields);

        const auto graphic = stream_test::decode_graphic(Language::Zpl, stream);
        ASSERT_TRUE(graphic.has_value());
        EXPECT_EQ(graphic->x, tp::mm_to_dots(g.x, c.dpi));
        EXPECT_EQ(graphic->y, tp::mm_to_dots(g.y, c.dpi));
        ASSERT_EQ(graphic->rows, c.height);
        ASSERT_EQ(graphic->width_dots, (c.width + 7) / 8 * 8);
        for (std::uint32_t y = 0; y < c.height; ++y) {
            for (std::uint32_t x = 0; x < c.width; ++x) {
                ASSERT_EQ(graphic->dark[std::size_t(y) * graphic->width_dots + x], grey[std::size_t(y) * c.width + x] < 128)
                    << x << "," << y;
            }
        }
    }
}
