// Grey rows of an 8-bit, non-interlaced grey, RGB or RGBA PNG: its image data inflated by ISA-L
// one scanline at a time, straight from the file's IDAT chunks, each un-filtered against the
// previous scanline and turned grey. Faults are told with libspng's texts for the same fault.
#include "printing/png_idat_rows.h"

#include <isa-l/igzip_lib.h>
#include <spng.h>

#include <cstring>
#include <new>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "printing/png_chunks.h"
#include "printing/png_filters.h"

namespace tiklon::printing {
namespace {

// The zlib header as zlib checks it: deflate, a window of at most 32 KiB, its check bits, and no
// preset dictionary (PNG has none).
bool zlib_header_ok(std::uint8_t cmf, std::uint8_t flg) {
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256u + flg) % 31 == 0 && (flg & 0x20) == 0;
}

const char* const kTooLong = "IDAT stream too long";

#if defined(__x86_64__)
// ISA-L's AVX2 and AVX-512 routines return with the upper halves of the vector registers in use;
// until they are cleared, the SSE code after them (un-filtering, grey) runs several times slower.
__attribute__((target("avx"))) void clear_upper_halves() { _mm256_zeroupper(); }

void after_inflate() {
    static const bool has_avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
    if (has_avx) clear_upper_halves();
}
#else
void after_inflate() {}
#endif

class PngIdatRows final : public ImageRows {
public:
    PngIdatRows(IdatChunks chunks, std::uint32_t width, std::uint32_t height, unsigned channels, MemoryBudget& budget)
        : ImageRows(width, height, ColorType::L8),
          chunks_(chunks),
          channels_(channels),
          budget_(budget),
          line_bytes_(1 + std::uint64_t{width} * channels) {}

    fw::Result<void> next_row(std::span<std::uint8_t> row) override;
    std::uint64_t pending_bytes() const override { return started_ ? 0 : buffer_bytes(); }

private:
    // The inflate state (with its window), then the previous and the current scanline.
    std::uint64_t buffer_bytes() const { return sizeof(inflate_state) + 2 * line_bytes_; }
    fw::Result<void> start();
    fw::Result<void> decode_row(std::uint8_t* grey);
    // Exactly `size` bytes of the stream into `out`.
    fw::Result<void> inflate_into(std::uint8_t* out, std::size_t size);
    // The next IDAT chunk's data to the inflater; false at the end of the run.
    fw::Result<bool> feed();
    // After the last row: the stream must end there, and the file after it.
    fw::Result<void> finish();

    IdatChunks chunks_;
    const unsigned channels_;
    MemoryBudget& budget_;
    const std::uint64_t line_bytes_;  // a scanline: its filter type, then the pixels' bytes
    CountedBuffer buffer_;
    inflate_state* state_ = nullptr;
    std::uint8_t* prev_ = nullptr;
    std::uint8_t* cur_ = nullptr;
    std::uint8_t header_[2] = {};
    unsigned header_seen_ = 0;
    std::uint32_t next_y_ = 0;
    bool started_ = false;
    bool broken_ = false;
};

fw::Result<void> PngIdatRows::next_row(std::span<std::uint8_t> row) {
    if (broken_ || next_y_ >= height()) return fw::make_error("no further row to decode");
    if (row.size() < row_bytes()) return fw::make_error("the row buffer is too small");
    auto decoded = decode_row(row.data());
    if (!decoded) broken_ = true;
    return decoded;
}

fw::Result<void> PngIdatRows::start() {
    started_ = true;
    // operator new's alignment suits the state, and the scanlines follow it.
    static_assert(alignof(inflate_state) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    if (!buffer_.allocate(budget_, buffer_bytes())) return fw::make_error(kTooLargeToDecode);
    state_ = new (buffer_.data()) inflate_state;
    isal_inflate_init(state_);
    state_->crc_flag = ISAL_ZLIB;
    prev_ = buffer_.data() + sizeof(inflate_state);  // zeros: what lies above the first row
    cur_ = prev_ + line_bytes_;
    return fw::ok();
}

fw::Result<void> PngIdatRows::decode_row(std::uint8_t* grey) {
    if (!started_) {
        if (auto begun = start(); !begun) return begun;
    }
    auto line = inflate_into(cur_, line_bytes_);
    after_inflate();
    if (!line) return line;
    const std::size_t n = line_bytes_ - 1;
    if (!unfilter_scanline(cur_[0], cur_ + 1, prev_ + 1, n, channels_)) return spng_error(SPNG_EFILTER);
    if (channels_ == 1) {
        std::memcpy(grey, cur_ + 1, n);
    } else {
        pixels_to_luma8(cur_ + 1, channels_ == 3 ? ColorType::Rgb8 : ColorType::Rgba8, width(), grey);
    }
    std::swap(prev_, cur_);
    if (++next_y_ == height()) return finish();
    return fw::ok();
}

fw::Result<bool> PngIdatRows::feed() {
    std::span<const std::uint8_t> data;
    auto more = chunks_.next(data);
    if (!more || !*more) return more;
    for (std::size_t i = 0; header_seen_ < 2 && i < data.size(); ++i) {
        header_[header_seen_++] = data[i];
        if (header_seen_ == 2 && !zlib_header_ok(header_[0], header_[1])) return spng_error(SPNG_EIDAT_STREAM);
    }
    state_->next_in = const_cast<std::uint8_t*>(data.data());  // only read
    state_->avail_in = static_cast<std::uint32_t>(data.size());  // a chunk is below 2^31 bytes
    return true;
}

fw::Result<void> PngIdatRows::inflate_into(std::uint8_t* out, std::size_t size) {
    inflate_state& s = *state_;
    s.next_out = out;
    s.avail_out = static_cast<std::uint32_t>(size);  // the budget keeps a row far below 4 GiB
    while (s.avail_out > 0) {
        if (s.block_state == ISAL_BLOCK_FINISH) return spng_error(SPNG_EIDAT_TOO_SHORT);
        // The inflater may hold decoded bytes that did not fit before: it is asked first.
        const std::uint32_t in = s.avail_in, room = s.avail_out;
        if (isal_inflate(&s) != ISAL_DECOMP_OK) return spng_error(SPNG_EIDAT_STREAM);
        if (s.avail_out < room || s.avail_in < in) continue;
        if (s.block_state == ISAL_BLOCK_FINISH) return spng_error(SPNG_EIDAT_TOO_SHORT);
        // No progress: it wants more input, which only the next IDAT chunk can give.
        if (s.avail_in > 0) return spng_error(SPNG_EIDAT_STREAM);
        auto fed = feed();
        if (!fed) return std::move(fed).take_error();
        if (!*fed) return spng_error(SPNG_EIDAT_TOO_SHORT);
    }
    return fw::ok();
}

fw::Result<void> PngIdatRows::finish() {
    // Nothing more may come out of the stream, and it must end, checksum and all, within the
    // image data; the previous scanline is free to take what would come.
    inflate_state& s = *state_;
    while (s.block_state != ISAL_BLOCK_FINISH) {
        const std::uint32_t in = s.avail_in;
        s.next_out = cur_;
        s.avail_out = static_cast<std::uint32_t>(line_bytes_);
        if (isal_inflate(&s) != ISAL_DECOMP_OK) return spng_error(SPNG_EIDAT_STREAM);
        if (s.avail_out != line_bytes_) return fw::make_error(kTooLong);
        if (s.avail_in < in || s.block_state == ISAL_BLOCK_FINISH) continue;
        if (s.avail_in > 0) return spng_error(SPNG_EIDAT_STREAM);
        auto fed = feed();
        if (!fed) return std::move(fed).take_error();
        if (!*fed) return spng_error(SPNG_EIDAT_TOO_SHORT);
    }
    after_inflate();
    return chunks_.finish();
}

}  // namespace

bool png_idat_rows_read(std::uint8_t color_type, std::uint8_t bit_depth, std::uint8_t interlace, PixelForm form) {
    if (bit_depth != 8 || interlace != 0) return false;
    // A grey file gives the same grey rows in either form.
    return color_type == SPNG_COLOR_TYPE_GRAYSCALE ||
           (form == PixelForm::Grey &&
            (color_type == SPNG_COLOR_TYPE_TRUECOLOR || color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA));
}

fw::Result<std::unique_ptr<ImageRows>> open_png_idat_rows(std::span<const std::uint8_t> file, std::uint32_t width,
                                                          std::uint32_t height, unsigned channels,
                                                          MemoryBudget& budget) {
    auto chunks = IdatChunks::find(file);
    if (!chunks) return std::move(chunks).take_error();
    auto rows = std::make_unique<PngIdatRows>(*chunks, width, height, channels, budget);
    if (rows->pending_bytes() > budget.left()) return fw::make_error(kTooLargeToDecode);
    return std::unique_ptr<ImageRows>(std::move(rows));
}

}  // namespace tiklon::printing
