// One-bit bitmaps packed from an image file's rows as they are decoded: the same bits as packing
// the whole decoded (and turned) image, for every language's rule, and bounded like a decode.
#include <random>

#include <gtest/gtest.h>

#include "printing/image_files.h"
#include "printing/label_bitmap.h"

namespace tp = tiklon::printing;
using image_files::Bytes;
using image_files::data_url;
using image_files::Png;

namespace {

bool same(const tp::MonochromeBitmap& a, const tp::MonochromeBitmap& b) {
    return a.bytes_per_row == b.bytes_per_row && a.rows == b.rows && a.data == b.data;
}

// Every row of an image text's packed rows, or the first error, at opening or from a row.
fw::Result<tp::MonochromeBitmap> drained(const std::string& text, tp::DotRule rule, bool turn) {
    auto rows = tp::decode_base64_rows(text, rule, turn);
    if (!rows) return std::move(rows).take_error();
    tp::MonochromeBitmap bitmap{{}, (*rows)->bytes_per_row(), (*rows)->rows()};
    for (std::uint64_t r = 0; r < bitmap.rows; ++r) {
        auto row = (*rows)->next();
        if (!row) return std::move(row).take_error();
        bitmap.data.insert(bitmap.data.end(), row->begin(), row->end());
    }
    return bitmap;
}

}  // namespace

TEST(LabelBitmap, RowsPackedAsTheyComeMatchTheWholeImage) {
    // Odd widths (padding bits), both sides of each threshold, grey and colour files and a JPEG.
    std::mt19937 random(5);
    std::vector<Bytes> files;
    for (const std::uint32_t width : {1u, 8u, 13u}) {
        Png grey{width, 7, 8, 0, false, {}, {}};
        Png rgba{width, 5, 8, 6, false, {}, {}};
        for (std::uint32_t i = 0; i < width * 7; ++i) grey.samples.push_back(static_cast<std::uint16_t>(124 + random() % 8));
        for (std::uint32_t i = 0; i < width * 5 * 4; ++i) rgba.samples.push_back(static_cast<std::uint16_t>(random() % 256));
        files.push_back(image_files::png_file(grey));
        files.push_back(image_files::png_file(rgba));
    }
    image_files::Jpeg jpeg{19, 9, 3, false, {}};
    for (int i = 0; i < 19 * 9 * 3; ++i) jpeg.pixels.push_back(static_cast<std::uint8_t>(random() % 256));
    files.push_back(image_files::jpeg_file(jpeg));

    const tp::DotRule rules[] = {{128, true}, {128, false}, {129, false}};
    for (std::size_t f = 0; f < files.size(); ++f) {
        auto image = tp::load_image_from_memory(files[f].data(), files[f].size(), {tp::PixelForm::Grey, false});
        ASSERT_TRUE(image.ok()) << image.error();
        for (const auto& rule : rules) {
            for (const bool turn : {false, true}) {
                SCOPED_TRACE("file " + std::to_string(f) + " rule " + std::to_string(rule.dark_below) +
                             (rule.set_dark ? " dark" : " light") + (turn ? " turned" : ""));
                const auto expected = tp::pack_bitmap(turn ? tp::rotate_image_cw90(*image) : *image, rule);
                tp::MemoryBudget budget;
                auto packed = tp::decode_file_bitmap(files[f], rule, turn, budget);
                ASSERT_TRUE(packed.ok()) << packed.error();
                EXPECT_TRUE(same(*packed, expected));
                auto from_text = tp::decode_base64_bitmap(data_url(files[f]), rule, turn);
                ASSERT_TRUE(from_text.ok()) << from_text.error();
                EXPECT_TRUE(same(*from_text, expected));
                auto row_by_row = drained(data_url(files[f]), rule, turn);
                ASSERT_TRUE(row_by_row.ok()) << row_by_row.error();
                EXPECT_TRUE(same(*row_by_row, expected));
            }
        }
    }
}

TEST(LabelBitmap, EveryGreyOnBothSidesOfEveryThreshold) {
    // Rows are packed eight pixels a step: every grey value against every threshold, in both
    // polarities, with a width that leaves three pixels and five padding bits for the last byte.
    tp::Image image{259, 2, tp::ColorType::L8, {}};
    for (int i = 0; i < 259 * 2; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i * 131));
    for (int below = 0; below < 256; ++below) {
        for (const bool set_dark : {true, false}) {
            const tp::DotRule rule{static_cast<std::uint8_t>(below), set_dark};
            std::vector<std::uint8_t> expected(33 * 2, 0);
            for (std::size_t y = 0; y < 2; ++y) {
                for (std::size_t x = 0; x < 33 * 8; ++x) {
                    const bool light = x >= 259 || image.pixels[y * 259 + x] >= below;
                    if (light != set_dark) expected[y * 33 + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
            ASSERT_EQ(tp::pack_bitmap(image, rule).data, expected) << "below " << below << (set_dark ? " dark" : " light");
        }
    }
}

TEST(LabelBitmap, TheImageTextsErrorsAndBounds) {
    const Bytes tiny_idat = image_files::zlib_compress(Bytes(64, 0));
    const Bytes whole = image_files::png_file(Png{4, 4, 8, 0, false, {}, std::vector<std::uint16_t>(16, 0)});
    const Bytes cut(whole.begin(), whole.end() - 20);
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // null: the decoder's own description after "Image Load Error: "
    } cases[] = {
        {"no comma", "data", "Invalid base64 image data"},
        {"not base64", "data:,A", "Base64 Decode Error: Encoded text cannot have a 6-bit remainder."},
        {"not an image", "data:,AAAA", "Image Load Error: The image format could not be determined"},
        {"cut short", data_url(cut), nullptr},
        // A small file whose header asks for 80,000 x 80,000 dots: its bitmap alone would take 763 MiB.
        {"a header of 80,000 x 80,000", data_url(image_files::png_file(Png{80000, 80000, 1, 0, false, {}, {}}, &tiny_idat)),
         "Image Load Error: The image is too large to decode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool turn : {false, true}) {
            for (const bool row_by_row : {false, true}) {
                auto packed = row_by_row ? drained(c.text, {128, true}, turn) : tp::decode_base64_bitmap(c.text, {128, true}, turn);
                ASSERT_FALSE(packed.ok());
                if (c.error) {
                    EXPECT_EQ(packed.error(), c.error);
                } else {
                    EXPECT_EQ(packed.error().rfind("Image Load Error: ", 0), 0u) << packed.error();
                }
            }
        }
    }
}
