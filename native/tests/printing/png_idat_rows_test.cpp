// The ISA-L reader of label PNGs: the rows libspng gives for every filter type, width and chunk
// layout, and every broken file failing with the text libspng's reader gives for it.
#include <spng.h>

#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "printing/image.h"
#include "printing/image_files.h"
#include "printing/image_rows.h"
#include "printing/png_idat_rows.h"

namespace tp = tiklon::printing;
using image_files::Bytes;

namespace {

struct Chunk {
    std::string type;
    Bytes data;
    bool bad_crc = false;
};

Bytes png_of(const std::vector<Chunk>& chunks) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const auto& c : chunks) {
        image_files::chunk(out, c.type.c_str(), c.data);
        // A PNG chunk ends with its CRC, so the last byte written so far is the CRC's low byte.
        // Flipping one bit there makes the stored value wrong while length, type and data stay
        // sound.
        if (c.bad_crc) out.back() ^= 1;
    }
    return out;
}

// The 13 data bytes of an IHDR, the last three zero: deflate, the standard filter method and no
// interlacing. With its length, type and CRC the chunk takes 25 bytes, which one of the faults
// below counts on to find the first IDAT.
Bytes ihdr(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t color_type) {
    Bytes b;
    image_files::put_u32(b, width);
    image_files::put_u32(b, height);
    b.insert(b.end(), {depth, color_type, 0, 0, 0});
    return b;
}

// Picks whichever of left, above and upper left is nearest to a + b - c, with ties going to a and
// then b, as PNG lays down. For a = 6, b = 12, c = 10 the estimate is 8 and the distances are 2, 4
// and 2, so a wins its tie with c. Another order would give bytes that a decoder undoes to
// different pixels.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Rows of `bpp`-byte pixels, each filtered by its type in `filters` (row y by filters[y % size]).
Bytes filtered(const Bytes& pixels, std::size_t row_bytes, std::size_t bpp, const std::vector<int>& filters) {
    Bytes raw;
    const Bytes zeros(row_bytes, 0);
    // Neighbours are taken from the unfiltered pixels, because a decoder has already restored them
    // when it undoes a byte. The loop needs whole rows, a row size above zero and at least one
    // filter.
    for (std::size_t y = 0; y * row_bytes < pixels.size(); ++y) {
        const std::uint8_t* cur = pixels.data() + y * row_bytes;
        const std::uint8_t* up = y ? cur - row_bytes : zeros.data();
        const int filter = filters[y % filters.size()];
        raw.push_back(static_cast<std::uint8_t>(filter));
        for (std::size_t i = 0; i < row_bytes; ++i) {
            // Bytes left of the first pixel count as zero. The sums are made in int so that the
            // average keeps its ninth bit: 200 and 100 give 150, where a byte sum would have
            // wrapped to 44 first.
            const int a = i >= bpp ? cur[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
            const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? paeth(a, b, c) : 0;
            // The difference wraps modulo 256, as the filters require: a byte 3 predicted as 250
            // is stored as 9, and 9 + 250 comes back to 3.
            raw.push_back(static_cast<std::uint8_t>(cur[i] - predicted));
        }
    }
    return raw;
}

// The compressed stream in IDAT chunks of `piece` bytes (0: one chunk), an empty one before each.
std::vector<Chunk> idat_chunks(const Bytes& stream, std::size_t piece, bool empty_between) {
    // With one chunk the empty_between flag has no effect.
    if (piece == 0) return {{"IDAT", stream}};
    std::vector<Chunk> chunks;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        if (empty_between) chunks.push_back({"IDAT", {}});
        // The last piece takes what is left: 16 bytes in pieces of 7 become 7, 7 and 2.
        chunks.push_back({"IDAT", Bytes(stream.begin() + at, stream.begin() + std::min(stream.size(), at + piece))});
    }
    return chunks;
}

// libspng's own decode of the whole file, made grey as images are.
std::vector<std::uint8_t> libspng_grey(const Bytes& file) {
    spng_ctx* ctx = spng_ctx_new(0);
    // The context reads from the caller's bytes without copying them, so the file has to outlive
    // it.
    spng_set_png_buffer(ctx, file.data(), file.size());
    spng_ihdr header{};
    spng_get_ihdr(ctx, &header);
    const bool grey = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE;
    // Anything but grey is asked for as RGB, so the alpha of an RGBA file is dropped here, before
    // the grey is made.
    const int format = grey ? SPNG_FMT_G8 : SPNG_FMT_RGB8;
    std::size_t size = 0;
    spng_decoded_image_size(ctx, format, &size);
    tp::Image image{header.width, header.height, grey ? tp::ColorType::L8 : tp::ColorType::Rgb8, Bytes(size)};
    const int ret = spng_decode_image(ctx, image.pixels.data(), size, format, 0);
    spng_ctx_free(ctx);
    EXPECT_EQ(ret, 0) << spng_strerror(ret);
    return tp::image_to_luma8(image);
}

// Every row from the ISA-L reader directly.
fw::Result<Bytes> isal_grey(const Bytes& file, std::uint32_t width, std::uint32_t height, unsigned channels) {
    // Declared before the reader, so it is destroyed after it.
    tp::MemoryBudget budget;
    auto rows = tp::open_png_idat_rows(file, width, height, channels, budget);
    if (!rows) return std::move(rows).take_error();
    Bytes grey(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Each row is written straight to its place in the result, through a span of exactly one
        // row's width. The first row that fails ends the read, and its error is returned in place
        // of the rows already done.
        auto row = (*rows)->next_row({grey.data() + std::size_t{y} * width, width});
        if (!row) return std::move(row).take_error();
    }
    return grey;
}

}  // namespace

TEST(PngIdatRows, GiveLibspngsRowsForEveryFilterWidthAndChunkLayout) {
    std::mt19937 random(11);
    const struct {
        std::uint8_t color_type;
        unsigned channels;
    } kinds[] = {{0, 1}, {2, 3}, {6, 4}};
    const struct {
        const char* name;
        std::size_t piece;
        bool empty_between;
        bool ancillary;
    } layouts[] = {
        {"one IDAT", 0, false, false},
        {"one byte an IDAT, the zlib header split", 1, false, false},
        {"7 bytes an IDAT, empty ones between, text before and after", 7, true, true},
    };
    // One row more than there are filter types, so the last row uses the first row's filter again,
    // this time with real pixels above it.
    constexpr std::uint32_t kHeight = 6;
    for (const auto& kind : kinds) {
        for (const std::uint32_t width : {1u, 7u, 8u, 9u, 33u}) {
            for (int first = 0; first < 5; ++first) {  // each filter type on the first row
                for (const auto& layout : layouts) {
                    SCOPED_TRACE("colour type " + std::to_string(kind.color_type) + ", width " + std::to_string(width) +
                                 ", first filter " + std::to_string(first) + ", " + layout.name);
                    const std::size_t row_bytes = std::size_t{width} * kind.channels;
                    Bytes pixels(row_bytes * kHeight);
                    for (auto& p : pixels) p = static_cast<std::uint8_t>(random());
                    std::vector<int> filters;
                    // Starting at `first` and going round: 3 gives 3, 4, 0, 1, 2. Over the five
                    // rounds each type meets the first row, where the row above counts as zeros.
                    for (int f = 0; f < 5; ++f) filters.push_back((first + f) % 5);
                    const Bytes stream = image_files::zlib_compress(filtered(pixels, row_bytes, kind.channels, filters));

                    std::vector<Chunk> chunks = {{"IHDR", ihdr(width, kHeight, 8, kind.color_type)}};
                    if (layout.ancillary) chunks.push_back({"tEXt", {'a', 0, 'b'}});
                    for (auto& c : idat_chunks(stream, layout.piece, layout.empty_between)) chunks.push_back(std::move(c));
                    if (layout.ancillary) chunks.push_back({"tEXt", {'c', 0, 'd'}});
                    chunks.push_back({"IEND", {}});
                    const Bytes file = png_of(chunks);

                    tp::Image original{width, kHeight, kind.channels == 1 ? tp::ColorType::L8
                                                       : kind.channels == 3 ? tp::ColorType::Rgb8
                                                                            : tp::ColorType::Rgba8,
                                       pixels};
                    // The grey made from the pixels the file was built from, so neither decoder is
                    // the other's only measure. For RGBA this image still has its alpha while
                    // libspng_grey has dropped it, so the two agree only if grey ignores alpha.
                    const auto expected = tp::image_to_luma8(original);
                    EXPECT_EQ(libspng_grey(file), expected);
                    auto direct = isal_grey(file, width, kHeight, kind.channels);
                    ASSERT_TRUE(direct.ok()) << direct.error();
                    EXPECT_EQ(*direct, expected);
                    // The same file through the general entry point, which must give the same
                    // pixels whichever reader it picks.
                    auto decoded = tp::load_image_from_memory(file.data(), file.size(), {tp::PixelForm::Grey, false});
                    ASSERT_TRUE(decoded.ok()) << decoded.error();
                    EXPECT_EQ(decoded->pixels, expected);
                }
            }
        }
    }
}

TEST(PngIdatRows, BrokenFilesFailAsLibspngsReaderFailsThem) {
    // 9 x 6 pixels with every filter type, as 8-bit RGB and RGBA (read by ISA-L) and as 16-bit
    // RGB (read by libspng). Faults in the chunks, the stream and the rows.
    constexpr std::uint32_t kWidth = 9, kHeight = 6;
    std::mt19937 random(3);
    Bytes rgb(kWidth * kHeight * 3);
    for (auto& p : rgb) p = static_cast<std::uint8_t>(random());
    struct Fault {
        const char* name;
        std::function<void(Bytes& raw)> raw;              // the filtered scanlines
        std::function<void(std::vector<Chunk>&)> chunks;  // IHDR, tEXt, IDAT, IDAT, tEXt, IEND
        std::function<void(Bytes& file)> file;
        const char* error;  // null: the file decodes
        bool isal_only = false;  // libspng stops at the last row's bytes and cannot tell
    };
    // A damaged byte fails as the damage shows first: the chunk's CRC once the stream moves on
    // to the next chunk, or the stream itself (its checksum at the latest) in the last one.
    const auto damage = [](Chunk& c) {
        // The CRC is computed later, in png_of, over the bytes as they are then. Without bad_crc
        // the damaged byte would get a matching CRC, and only the stream could show the fault.
        c.data[c.data.size() / 2] ^= 0x5A;
        c.bad_crc = true;
    };
    // Chunk indexes follow the order IHDR, tEXt, IDAT, IDAT, tEXt, IEND. The offset 8 + 25 + 15 =
    // 48 passes the signature, IHDR and a text chunk of 3 data bytes, and lands on the high byte
    // of the first IDAT's length. The text chunk left last is also 15 bytes, so size - 15 is the
    // high byte of its length, and 0x10 there claims over 268 million bytes. Cutting 8 bytes from
    // the stream takes its 4-byte checksum and 4 bytes of compressed data; cutting 3 leaves the
    // data whole.
    const Fault faults[] = {
        {"none", {}, {}, {}, nullptr},
        {"a bad CRC on the first IDAT", {}, [](auto& c) { c[2].bad_crc = true; }, {}, "invalid chunk checksum"},
        {"a bad CRC on the last IDAT", {}, [](auto& c) { c[3].bad_crc = true; }, {}, "invalid chunk checksum"},
        {"a bad CRC on IEND", {}, [](auto& c) { c[5].bad_crc = true; }, {}, "invalid chunk checksum"},
        {"a bad CRC on a text chunk, which is skipped", {}, [](auto& c) { c[1].bad_crc = c[4].bad_crc = true; }, {}, nullptr},
        {"a damaged byte in the first IDAT", {}, [&](auto& c) { damage(c[2]); }, {}, "invalid chunk checksum"},
        {"a damaged byte in the last IDAT", {}, [&](auto& c) { damage(c[3]); }, {}, "IDAT stream error"},
        {"cut inside the last IDAT", {}, [](auto& c) { c.resize(4); }, [](Bytes& f) { f.resize(f.size() - 6); }, "end of stream"},
        {"cut inside IEND", {}, {}, [](Bytes& f) { f.resize(f.size() - 2); }, "end of stream"},
        {"no IEND", {}, [](auto& c) { c.pop_back(); }, {}, "end of stream"},
        {"garbage in place of IEND", {}, [](auto& c) { c.pop_back(); }, [](Bytes& f) { f.insert(f.end(), {1, 2, 3}); },
         "end of stream"},
        {"garbage after IEND", {}, {}, [](Bytes& f) { f.insert(f.end(), {1, 2, 3}); }, nullptr},
        {"IEND with data", {}, [](auto& c) { c[5].data = {0}; }, {}, "invalid chunk length"},
        {"an IDAT length of 2^31", {}, {}, [](Bytes& f) { f[8 + 25 + 15] = 0x80; },
         "chunk exceeds maximum standard length"},
        {"a length past the end of the file", {}, [](auto& c) { c.resize(5); },
         [](Bytes& f) { f[f.size() - 15] = 0x10; }, "end of stream"},
        {"an unknown critical chunk after the image", {}, [](auto& c) { c.insert(c.begin() + 4, {"ABCD", {}}); }, {},
         "unknown critical chunk"},
        {"an IDAT after a text chunk", {}, [](auto& c) { c.insert(c.begin() + 5, {"IDAT", {}}); }, {},
         "invalid chunk position"},
        {"the stream cut short in a sound chunk", {}, [](auto& c) { c[3].data.resize(c[3].data.size() - 8); }, {},
         "IDAT stream too short"},
        {"the stream's checksum cut off", {}, [](auto& c) { c[3].data.resize(c[3].data.size() - 3); }, {},
         "IDAT stream too short", true},
        {"image data past the last row", [](Bytes& r) { r.insert(r.end(), {0, 1, 2}); }, {}, {},
         "IDAT stream too long", true},
        {"too little image data", [](Bytes& r) { r.resize(r.size() - 5); }, {}, {}, "IDAT stream too short"},
        {"a bad filter byte", [](Bytes& r) { r[0] = 5; }, {}, {}, "invalid scanline filter"},
        {"a zlib window of 64 KiB", {}, [](auto& c) {
             // In 0x88 the low half names deflate and the high half a window of 2^(8 + 8) bytes,
             // one step above the 32 KiB that zlib allows. 0x1C keeps the header's own check
             // sound, as 0x881C is 34844 = 31 * 1124, so only the window can be refused.
             c[2].data[0] = 0x88;
             c[2].data[1] = 0x1C;
         }, {}, "IDAT stream error"},
    };
    const struct {
        const char* name;
        std::uint8_t depth, color_type;
        unsigned samples;
    } kinds[] = {{"8-bit RGB", 8, 2, 3}, {"8-bit RGBA", 8, 6, 4}, {"16-bit RGB", 16, 2, 3}};
    for (const auto& kind : kinds) {
        // Filters look back one whole pixel, so bpp is 3, 4 and 6 for the three kinds and a row is
        // 27, 36 or 54 bytes.
        const std::size_t bpp = kind.samples * kind.depth / 8, row_bytes = kWidth * bpp;
        Bytes pixels;
        for (std::size_t i = 0; i < rgb.size(); ++i) {
            pixels.push_back(rgb[i]);
            // Doubling the byte makes a 16-bit sample of the same brightness, 0x12 becoming
            // 0x1212, so that all three kinds share one expected grey.
            if (kind.depth == 16) pixels.push_back(rgb[i]);
            // An alpha byte follows each third colour byte. Its value varies from pixel to pixel
            // (2, 5, 8 and so on), so a reader that let alpha into the grey would be noticed.
            if (kind.samples == 4 && i % 3 == 2) pixels.push_back(static_cast<std::uint8_t>(i));
        }
        for (const auto& fault : faults) {
            if (fault.isal_only && kind.depth != 8) continue;
            SCOPED_TRACE(std::string(kind.name) + ": " + fault.name);
            // One filter for each of the six rows. The faults then apply in the order the file is
            // built: scanlines before compression, chunks before their CRCs are computed, and
            // finally the finished bytes, where nothing is recomputed.
            Bytes raw = filtered(pixels, row_bytes, bpp, {0, 1, 2, 3, 4, 4});
            if (fault.raw) fault.raw(raw);
            const Bytes stream = image_files::zlib_compress(raw);
            // The first IDAT gets the zlib header and the second the stream's checksum, which the
            // faults on c[2] and c[3] rely on.
            const std::size_t half = stream.size() / 2;
            std::vector<Chunk> chunks = {{"IHDR", ihdr(kWidth, kHeight, kind.depth, kind.color_type)},
                                         {"tEXt", {'a', 0, 'b'}},
                                         {"IDAT", Bytes(stream.begin(), stream.begin() + half)},
                                         {"IDAT", Bytes(stream.begin() + half, stream.end())},
                                         {"tEXt", {'c', 0, 'd'}},
                                         {"IEND", {}}};
            if (fault.chunks) fault.chunks(chunks);
            Bytes file = png_of(chunks);
            if (fault.file) fault.file(file);
            auto image = tp::decode_base64_image(image_files::data_url(file), {tp::PixelForm::Grey, false});
            if (!fault.error) {
                ASSERT_TRUE(image.ok()) << image.error();
                EXPECT_EQ(image->pixels, tp::image_to_luma8(tp::Image{kWidth, kHeight, tp::ColorType::Rgb8, rgb}));
            } else {
                ASSERT_FALSE(image.ok());
                // The whole text is compared, so a fault that is noticed at a different point, and
                // so described differently, fails the test too.
                EXPECT_EQ(image.error(), std::string("Image Load Error: ") + fault.error);
            }
        }
    }
}

TEST(PngIdatRows, CountsTheInflaterAndTwoScanlines) {
    image_files::Png png{1000, 50, 8, 6, false, {}, std::vector<std::uint16_t>(1000 * 50 * 4, 77)};
    const Bytes file = image_files::png_file(png);
    // A scanline is its filter byte and 1000 RGBA pixels, 4,001 bytes, while the grey image takes
    // 50,000. The peak must therefore reach 50,000 + 8,002 + 32,768 = 90,770, and the tight budget
    // below stops at 59,026.
    const std::uint64_t image_bytes = 1000 * 50, scanline = 1 + 1000 * 4;
    {
        tp::MemoryBudget budget;
        auto image = tp::load_image(file, {tp::PixelForm::Grey, false}, budget);
        ASSERT_TRUE(image.ok()) << image.error();
        // A lower bound, because the inflater keeps some state besides the 32 KiB window that
        // deflate needs.
        EXPECT_GE(budget.peak(), image_bytes + 2 * scanline + 32 * 1024);
        // Once the decode is over only the image stays counted; the scanlines and the inflater
        // have been given back.
        EXPECT_EQ(budget.used(), image_bytes);
    }
    // A budget that holds the image but not the inflater refuses before decoding.
    tp::MemoryBudget tight(image_bytes + 2 * scanline + 1024);
    auto refused = tp::load_image(file, {tp::PixelForm::Grey, false}, tight);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), tp::kTooLargeToDecode);
    // A refused decode has to return whatever it had taken before the refusal.
    EXPECT_EQ(tight.used(), 0u);
}
