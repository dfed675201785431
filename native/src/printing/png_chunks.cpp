// Walking a PNG file's chunks from the image data on, with libspng's texts for what is wrong.
#include "printing/png_chunks.h"

#include <isa-l/crc.h>
#include <spng.h>

namespace tiklon::printing {
namespace {

// Packs four letters in the order be32() reads them from the file, so types compare as plain
// integers: "IHDR" becomes 0x49484452.
constexpr std::uint32_t type_of(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}
constexpr std::uint32_t kIhdr = type_of("IHDR"), kPlte = type_of("PLTE"), kIdat = type_of("IDAT"),
                        kIend = type_of("IEND");

// The signature and IHDR, whose size libspng has checked.
constexpr std::size_t kAfterHeader = 8 + 8 + 13 + 4;
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct Chunk {
    std::uint32_t type = 0;
    const std::uint8_t* start = nullptr;  // the length field
    std::uint32_t length = 0;

    const std::uint8_t* data() const { return start + 8; }
    // The 12 are the length, type and CRC fields, four bytes each. Widening first keeps the sum
    // from wrapping in 32 bits where size_t is wider.
    std::size_t size() const { return std::size_t{length} + 12; }
    // Tests the lower-case bit of the type's first letter: 'I' (0x49) has it clear, so IDAT is
    // critical, while 't' (0x74) has it set.
    bool critical() const { return (type & 0x20000000u) == 0; }
    // CRC-32 over the type and the data, against the four bytes after them.
    bool crc_matches() const { return crc32_gzip_refl(0, start + 4, length + 4) == be32(data() + length); }
};

// The chunk at `at`, whole within the file.
fw::Result<Chunk> chunk_at(std::span<const std::uint8_t> file, std::size_t at) {
    // The first test keeps the subtraction from wrapping. Eight bytes must be there before length
    // and type can be read.
    if (at > file.size() || file.size() - at < 8) return spng_error(SPNG_IO_EOF);
    Chunk chunk{be32(file.data() + at + 4), file.data() + at, be32(file.data() + at)};
    if (chunk.length > kMaxChunkLength) return spng_error(SPNG_ECHUNK_STDLEN);
    if (file.size() - at < chunk.size()) return spng_error(SPNG_IO_EOF);
    return chunk;
}

}  // namespace

fw::Error spng_error(int code) { return fw::make_error(spng_strerror(code)); }

fw::Result<IdatChunks> IdatChunks::find(std::span<const std::uint8_t> file) {
    for (std::size_t at = kAfterHeader;;) {
        auto chunk = chunk_at(file, at);
        if (!chunk) return std::move(chunk).take_error();
        if (chunk->type == kIdat) return IdatChunks(file, at);
        if (chunk->type == kIend) return spng_error(SPNG_ECHUNK_POS);
        // chunk_at() found the whole chunk inside the file, so this lands at most on its end,
        // where the next call reports end of stream.
        at += chunk->size();
    }
}

fw::Result<bool> IdatChunks::next(std::span<const std::uint8_t>& data) {
    if (unchecked_) {
        unchecked_ = false;
        // The earlier call that set used_ already validated this chunk, so the result is
        // dereferenced untested.
        if (!chunk_at(file_, used_)->crc_matches()) return spng_error(SPNG_ECHUNK_CRC);  // read whole before
    }
    auto chunk = chunk_at(file_, at_);
    if (!chunk) return std::move(chunk).take_error();
    // at_ stays on the chunk that ended the run, so asking again gives false again and finish()
    // goes on from there.
    if (chunk->type != kIdat) return false;
    used_ = at_;
    unchecked_ = true;
    at_ += chunk->size();
    data = {chunk->data(), chunk->length};
    return true;
}

fw::Result<void> IdatChunks::finish() {
    for (std::span<const std::uint8_t> ignored;;) {
        // Going through next() also checks the CRC of the chunk handed out last, even when no IDAT
        // chunk follows it.
        auto more = next(ignored);
        if (!more) return std::move(more).take_error();
        if (!*more) break;
    }
    for (;;) {
        auto chunk = chunk_at(file_, at_);
        if (!chunk) return std::move(chunk).take_error();
        at_ += chunk->size();
        if (!chunk->critical()) continue;
        if (!chunk->crc_matches()) return spng_error(SPNG_ECHUNK_CRC);
        if (chunk->type == kIend) return chunk->length == 0 ? fw::ok() : fw::Result<void>(spng_error(SPNG_ECHUNK_SIZE));
        // An IDAT here comes after another chunk has ended the run, so it is misplaced and not
        // more image data.
        if (chunk->type == kIdat || chunk->type == kIhdr || chunk->type == kPlte) return spng_error(SPNG_ECHUNK_POS);
        return spng_error(SPNG_ECHUNK_UNKNOWN_CRITICAL);
    }
}

}  // namespace tiklon::printing
