// PNG chunks read in place from a file in memory: the run of image data (IDAT) chunks, and the
// chunks after it up to IEND, each checked against its CRC. Both PNG decoders check a file's end
// here, so a broken file reads the same whichever decodes it.
#pragma once

#include <cstdint>
#include <span>

#include "framework/result.h"

namespace tiklon::printing {

// libspng's description of one of its error codes, as the error of a decode.
fw::Error spng_error(int code);

class IdatChunks {
public:
    // The first IDAT chunk after IHDR. The chunks before it must already have been read and
    // checked (libspng does that as it reads the header and what follows). `file` must outlive
    // the result.
    static fw::Result<IdatChunks> find(std::span<const std::uint8_t> file);

    // The data of the next IDAT chunk of the run (it may be empty), or false at the end of the
    // run. As in libspng, a chunk's CRC is checked once its data has been used, when the next
    // chunk is asked for (or in finish()): damaged image data fails as the stream it breaks.
    // Errors: "end of stream" (the file ends inside the chunk), "chunk exceeds maximum standard
    // length", "invalid chunk checksum".
    fw::Result<bool> next(std::span<const std::uint8_t>& data);

    // The image data is complete: the rest of the run (bytes past the end of the compressed
    // stream are not read, but their chunks are checked) and the chunks after it, up to IEND,
    // which must come. Ancillary chunks are skipped, as libspng skips them; a critical chunk must
    // match its CRC and be IEND.
    fw::Result<void> finish();

private:
    explicit IdatChunks(std::span<const std::uint8_t> file, std::size_t at) : file_(file), at_(at) {}

    std::span<const std::uint8_t> file_;
    std::size_t at_;  // the next chunk
    std::size_t used_ = 0;  // the chunk whose data was handed out last, its CRC not yet checked
    bool unchecked_ = false;
};

}  // namespace tiklon::printing
