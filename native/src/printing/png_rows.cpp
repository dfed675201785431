// PNG through libspng: rows decoded one at a time (progressive decoding), every allocation of
// the decoder counted against the decode's budget; and PNG encoding. The files a label is sent
// as are handed on to the faster reader of png_idat_rows once libspng has read their header.
#include <spng.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "printing/image_rows.h"
#include "printing/png_chunks.h"
#include "printing/png_idat_rows.h"

namespace tiklon::printing {
namespace {

// libspng's allocator has no context of its own: the budget of the decode that is calling into
// it is kept per thread while it runs, and every block remembers the budget it was counted in.
thread_local MemoryBudget* t_budget = nullptr;

struct alignas(std::max_align_t) BlockHeader {
    std::size_t size;
    MemoryBudget* budget;
};

void* counted_malloc(std::size_t size) {
    MemoryBudget* budget = t_budget;
    if (!budget || size > std::numeric_limits<std::size_t>::max() - sizeof(BlockHeader)) return nullptr;
    if (!budget->take(size + sizeof(BlockHeader))) return nullptr;
    auto* block = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!block) {
        budget->give_back(size + sizeof(BlockHeader));
        return nullptr;
    }
    *block = BlockHeader{size, budget};
    return block + 1;
}

void counted_free(void* p) {
    if (!p) return;
    auto* block = static_cast<BlockHeader*>(p) - 1;
    block->budget->give_back(block->size + sizeof(BlockHeader));
    std::free(block);
}

void* counted_calloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
    void* p = counted_malloc(count * size);
    if (p) std::memset(p, 0, count * size);
    return p;
}

void* counted_realloc(void* p, std::size_t size) {
    if (!p) return counted_malloc(size);
    auto* old = static_cast<BlockHeader*>(p) - 1;
    if (size <= old->size) return p;  // shrinking keeps the block
    MemoryBudget* budget = old->budget;
    if (size > std::numeric_limits<std::size_t>::max() - sizeof(BlockHeader)) return nullptr;
    const std::size_t more = size - old->size;
    if (!budget->take(more)) return nullptr;
    auto* block = static_cast<BlockHeader*>(std::realloc(old, sizeof(BlockHeader) + size));
    if (!block) {
        budget->give_back(more);
        return nullptr;
    }
    block->size = size;
    return block + 1;
}

spng_alloc kCountedAlloc{counted_malloc, counted_realloc, counted_calloc, counted_free};

// A failure for want of memory, or beyond the chunk limits, is the image's size.
fw::Error failure(int code, const MemoryBudget& budget) {
    if (budget.refused() || code == SPNG_ECHUNK_LIMITS) return fw::make_error(kTooLargeToDecode);
    return fw::make_error(spng_strerror(code));
}

// Sets the thread's budget for the calls into libspng of one scope.
class BudgetScope {
public:
    explicit BudgetScope(MemoryBudget& budget) : previous_(t_budget) { t_budget = &budget; }
    ~BudgetScope() { t_budget = previous_; }
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;

private:
    MemoryBudget* previous_;
};

// No chunk may be longer than this, and the ancillary chunks (text, colour profiles: read but
// never used) may keep no more than this together. Encoders write the image data in chunks of
// kilobytes.
constexpr std::size_t kChunkLimit = std::size_t{32} << 20;

// How the decoder's row becomes the row handed over.
enum class Conversion {
    None,         // libspng writes the row as it is handed over
    FirstSample,  // grey (with alpha), 8 or 16 bits big-endian: the first byte of each pixel
    Luma,         // 8-bit RGB to grey
};

class PngRows final : public ImageRows {
public:
    PngRows(spng_ctx* ctx, std::span<const std::uint8_t> file, std::uint32_t width, std::uint32_t height,
            ColorType color, MemoryBudget& budget)
        : ImageRows(width, height, color), ctx_(ctx), file_(file), budget_(budget) {}

    ~PngRows() override {
        BudgetScope scope(budget_);
        spng_ctx_free(ctx_);
    }

    // From the header: how rows are decoded and what that will take.
    void plan(const spng_ihdr& ihdr, PixelForm form);
    fw::Result<void> next_row(std::span<std::uint8_t> row) override;
    std::uint64_t pending_bytes() const override { return started_ ? 0 : scratch_bytes_ + own_bytes_; }

private:
    fw::Error failed(int code) const { return failure(code, budget_); }
    fw::Result<void> start();
    // Every pass of an interlaced image touches every row: it is decoded whole first.
    fw::Result<void> decode_interlaced();
    void convert(const std::uint8_t* from, std::uint8_t* to) const;
    fw::Result<void> decode_row(std::span<std::uint8_t> row);

    spng_ctx* ctx_;
    std::span<const std::uint8_t> file_;
    MemoryBudget& budget_;
    int format_ = SPNG_FMT_G8;
    Conversion conversion_ = Conversion::None;
    std::size_t decoded_row_bytes_ = 0;  // of a row as libspng writes it
    std::size_t sample_step_ = 1;        // FirstSample: bytes from one pixel to the next
    bool interlaced_ = false;
    std::uint64_t scratch_bytes_ = 0;
    std::uint64_t own_bytes_ = 0;  // libspng's rows and inflate state, as far as can be foreseen
    CountedBuffer scratch_;        // one decoded row, or the whole interlaced image
    std::uint32_t next_y_ = 0;
    bool started_ = false;
    bool broken_ = false;
};

void PngRows::plan(const spng_ihdr& ihdr, PixelForm form) {
    interlaced_ = ihdr.interlace_method != 0;
    const bool grey_file = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE ||
                           ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
    if (ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE && ihdr.bit_depth <= 8) {
        format_ = SPNG_FMT_G8;  // low bit depths scaled up to 8 bits by libspng
        conversion_ = Conversion::None;
        decoded_row_bytes_ = width();
    } else if (grey_file) {
        format_ = SPNG_FMT_RAW;
        conversion_ = Conversion::FirstSample;
        const std::size_t channels = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE ? 1 : 2;
        sample_step_ = channels * (ihdr.bit_depth / 8);
        decoded_row_bytes_ = std::size_t{width()} * sample_step_;
    } else {
        format_ = SPNG_FMT_RGB8;  // palette, RGB and RGBA at 8 or 16 bits; alpha dropped
        conversion_ = form == PixelForm::Colour ? Conversion::None : Conversion::Luma;
        decoded_row_bytes_ = std::size_t{width()} * 3;
    }
    if (interlaced_) {
        scratch_bytes_ = std::uint64_t{decoded_row_bytes_} * height();
    } else if (conversion_ != Conversion::None) {
        scratch_bytes_ = decoded_row_bytes_;
    }
    // libspng keeps the file's current and previous scanline, a row of its own in the format
    // asked for, and the inflate state with its window.
    static constexpr int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const std::uint64_t file_row =
        (std::uint64_t{width()} * kChannels[ihdr.color_type % 7] * ihdr.bit_depth + 7) / 8 + 1;
    own_bytes_ = 3 * file_row + decoded_row_bytes_ + (std::uint64_t{64} << 10);
}

fw::Result<void> PngRows::start() {
    started_ = true;
    if (scratch_bytes_ && !scratch_.allocate(budget_, scratch_bytes_)) return fw::make_error(kTooLargeToDecode);
    const int ret = spng_decode_image(ctx_, nullptr, 0, format_, SPNG_DECODE_PROGRESSIVE);
    if (ret) return failed(ret);
    if (interlaced_) return decode_interlaced();
    return fw::ok();
}

fw::Result<void> PngRows::decode_interlaced() {
    for (;;) {
        spng_row_info info{};
        int ret = spng_get_row_info(ctx_, &info);
        if (ret == SPNG_EOI) return fw::ok();
        if (ret) return failed(ret);
        ret = spng_decode_row(ctx_, scratch_.data() + std::size_t{info.row_num} * decoded_row_bytes_,
                              decoded_row_bytes_);
        if (ret == SPNG_EOI) return fw::ok();
        if (ret) return failed(ret);
    }
}

void PngRows::convert(const std::uint8_t* from, std::uint8_t* to) const {
    const std::size_t w = width();
    switch (conversion_) {
        case Conversion::None: std::memcpy(to, from, row_bytes()); break;
        case Conversion::FirstSample:
            for (std::size_t x = 0; x < w; ++x) to[x] = from[x * sample_step_];
            break;
        case Conversion::Luma: pixels_to_luma8(from, ColorType::Rgb8, w, to); break;
    }
}

fw::Result<void> PngRows::next_row(std::span<std::uint8_t> row) {
    if (broken_ || next_y_ >= height()) return fw::make_error("no further row to decode");
    if (row.size() < row_bytes()) return fw::make_error("the row buffer is too small");
    auto decoded = decode_row(row);
    // libspng stops reading at the last row; the image data's chunks and those after it are
    // checked as the other PNG reader checks them.
    if (decoded && next_y_ == height()) {
        auto chunks = IdatChunks::find(file_);
        decoded = chunks ? chunks->finish() : fw::Result<void>(std::move(chunks).take_error());
    }
    if (!decoded) broken_ = true;
    return decoded;
}

fw::Result<void> PngRows::decode_row(std::span<std::uint8_t> row) {
    BudgetScope scope(budget_);
    if (!started_) {
        if (auto begun = start(); !begun) return begun;
    }
    const std::uint32_t y = next_y_++;
    if (interlaced_) {
        convert(scratch_.data() + std::size_t{y} * decoded_row_bytes_, row.data());
        return fw::ok();
    }
    const bool direct = conversion_ == Conversion::None;
    const int ret = spng_decode_row(ctx_, direct ? row.data() : scratch_.data(), decoded_row_bytes_);
    // The last row answers "end of image".
    if (ret != 0 && !(ret == SPNG_EOI && next_y_ == height())) return failed(ret);
    if (!direct) convert(scratch_.data(), row.data());
    return fw::ok();
}

}  // namespace

fw::Result<std::unique_ptr<ImageRows>> open_png_rows(std::span<const std::uint8_t> file,
                                                     PixelForm form, MemoryBudget& budget) {
    BudgetScope scope(budget);
    spng_ctx* ctx = spng_ctx_new2(&kCountedAlloc, 0);
    if (!ctx) return fw::make_error(kTooLargeToDecode);
    auto fail = [&](int code) -> fw::Error {
        spng_ctx_free(ctx);
        return failure(code, budget);
    };
    // The PNG format's own limit; the budget bounds the rest.
    constexpr std::uint32_t kMaxSide = std::numeric_limits<std::int32_t>::max();
    int ret = spng_set_image_limits(ctx, kMaxSide, kMaxSide);
    if (!ret) ret = spng_set_chunk_limits(ctx, kChunkLimit, kChunkLimit);
    if (!ret) ret = spng_set_png_buffer(ctx, file.data(), file.size());
    spng_ihdr ihdr{};
    if (!ret) ret = spng_get_ihdr(ctx, &ihdr);
    if (ret) return fail(ret);

    if (png_idat_rows_read(ihdr.color_type, ihdr.bit_depth, ihdr.interlace_method, form)) {
        // libspng reads and checks the chunks before the image data, as it would for itself.
        ret = spng_decode_chunks(ctx);
        if (ret) return fail(ret);
        spng_ctx_free(ctx);
        const unsigned channels = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE ? 1
                                  : ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR ? 3
                                                                                 : 4;
        return open_png_idat_rows(file, ihdr.width, ihdr.height, channels, budget);
    }

    const bool grey_file = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE ||
                           ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
    const ColorType color = grey_file || form == PixelForm::Grey ? ColorType::L8 : ColorType::Rgb8;
    auto rows = std::make_unique<PngRows>(ctx, file, ihdr.width, ihdr.height, color, budget);
    rows->plan(ihdr, form);
    if (rows->pending_bytes() > budget.left()) return fw::make_error(kTooLargeToDecode);
    return std::unique_ptr<ImageRows>(std::move(rows));
}

fw::Result<std::vector<std::uint8_t>> encode_png(const Image& image, ProcessBudget::Hold& hold) {
    if (image.width == 0 || image.height == 0) return fw::make_error("Image has no pixels to encode");
    const std::uint64_t expected =
        std::uint64_t{image.width} * image.height * channel_count(image.color);
    if (image.pixels.size() != expected) return fw::make_error("Image pixels do not match its size");
    std::uint8_t color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    switch (image.color) {
        case ColorType::L8: color_type = SPNG_COLOR_TYPE_GRAYSCALE; break;
        case ColorType::La8: color_type = SPNG_COLOR_TYPE_GRAYSCALE_ALPHA; break;
        case ColorType::Rgb8: color_type = SPNG_COLOR_TYPE_TRUECOLOR; break;
        case ColorType::Rgba8: color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA; break;
    }
    if (image.width > std::numeric_limits<std::int32_t>::max() ||
        image.height > std::numeric_limits<std::int32_t>::max()) {
        return fw::make_error("Image is too large to encode as PNG");
    }

    // The encoder's rows and its growing output are counted as they are allocated; the file
    // handed out stays counted in the hold.
    MemoryBudget budget(ProcessBudget::kUnlimited, &hold);
    BudgetScope scope(budget);
    spng_ctx* ctx = spng_ctx_new2(&kCountedAlloc, SPNG_CTX_ENCODER);
    if (!ctx) return fw::make_error("PNG encoding failed: out of memory");
    spng_ihdr ihdr{image.width, image.height, 8, color_type, 0, 0, 0};
    int ret = spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    if (!ret) ret = spng_set_ihdr(ctx, &ihdr);
    if (!ret) {
        ret = spng_encode_image(ctx, image.pixels.data(), image.pixels.size(), SPNG_FMT_PNG,
                                SPNG_ENCODE_FINALIZE);
    }
    std::size_t size = 0;
    void* bytes = ret ? nullptr : spng_get_png_buffer(ctx, &size, &ret);
    spng_ctx_free(ctx);
    if (!bytes) return fw::make_error(std::string("PNG encoding failed: ") + spng_strerror(ret));
    // The buffer came from the counted allocator, and goes back to it.
    (void)budget.take(size);
    std::vector<std::uint8_t> out(static_cast<std::uint8_t*>(bytes), static_cast<std::uint8_t*>(bytes) + size);
    counted_free(bytes);
    return out;
}

fw::Result<std::vector<std::uint8_t>> encode_png(const Image& image) {
    ProcessBudget::Hold hold;
    return encode_png(image, hold);
}

}  // namespace tiklon::printing
