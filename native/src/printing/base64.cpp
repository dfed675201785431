// Standard base64 (RFC 4648) with canonical padding, and the image text around it.
#include <array>
#include <string>

#include "printing/image.h"
#include "printing/image_rows.h"

namespace tiklon::printing {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;
constexpr char kPad = '=';

// The inverse of kAlphabet, built at compile time: 'A' gives 0, '/' gives 63, and every other
// byte, "=" included, gives kInvalid, which no symbol's value can reach.
constexpr std::array<std::uint8_t, 256> make_decode_table() {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table) entry = kInvalid;
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}
constexpr auto kDecode = make_decode_table();

fw::Error invalid_byte(std::size_t offset, std::uint8_t byte) {
    return fw::make_error("Invalid byte " + std::to_string(byte) + ", offset " +
                          std::to_string(offset) + ".");
}

}  // namespace

fw::Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    // First pass: every byte is a symbol, or padding in the third or fourth place of the last
    // quad. An "=" out of place is reported at the first padding byte, a symbol after padding
    // likewise.
    std::size_t symbols = 0;
    std::size_t pads = 0;
    std::size_t first_pad = 0;
    std::size_t last_symbol_at = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (b == kPad) {
            // In "AA===" the fifth byte falls in the first place of a new quad, and the error
            // names offset 2, where the padding began.
            if (i % 4 < 2) return invalid_byte(pads > 0 ? first_pad : i, b);
            if (pads == 0) first_pad = i;
            ++pads;
            continue;
        }
        if (pads > 0) return invalid_byte(first_pad, kPad);
        if (kDecode[b] == kInvalid) return invalid_byte(i, b);
        ++symbols;
        last_symbol_at = i;
    }
    // Tested before the padding, so "AAAAA" is reported as a remainder. A lone symbol carries 6
    // bits, too few for a byte.
    if (symbols % 4 == 1) return fw::make_error("Encoded text cannot have a 6-bit remainder.");
    // Padding must fill the last quad: "QQ" and "QQ=" fail here, "QQ==" passes.
    if ((symbols + pads) % 4 != 0) return fw::make_error("Invalid padding");

    std::vector<std::uint8_t> out;
    out.reserve(symbols / 4 * 3 + 2);
    std::uint32_t acc = 0;
    int bits = 0;
    // No symbol follows padding after the first pass, so the first `symbols` bytes are exactly the
    // symbols and need no further check.
    for (std::size_t i = 0; i < symbols; ++i) {
        acc = (acc << 6) | kDecode[static_cast<std::uint8_t>(text[i])];
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
            // Drops the bits just written. For "QUI=" (16, 20, 8): 1044 gives byte 65 and leaves
            // 4, then 264 gives byte 66 and leaves 0.
            acc &= (1u << bits) - 1;
        }
    }
    // Bits left over in the last symbol must be zero, or two texts would give the same bytes.
    if (acc != 0) {
        // "QR==" would give the same byte 65 as "QQ==" but leaves 1 in acc, so it fails at offset
        // 1.
        return fw::make_error("Invalid last symbol " +
                              std::to_string(static_cast<std::uint8_t>(text[last_symbol_at])) +
                              ", offset " + std::to_string(last_symbol_at) + ".");
    }
    return out;
}

std::string encode_base64(const std::uint8_t* data, std::size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (const std::size_t rest = size - i; rest > 0) {
        // data[i + 1] is read only when two bytes are left, as it would lie past the end
        // otherwise. The missing bits are zero, as decode_base64 demands: 65 gives "QQ==", and 65,
        // 66 give "QUI=".
        const std::uint32_t v = (data[i] << 16) | (rest == 2 ? data[i + 1] << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : kPad;
        out += kPad;
    }
    return out;
}

fw::Result<CountedBuffer> image_file_of_text(std::string_view image_text, MemoryBudget& budget) {
    const auto comma = image_text.find(',');
    if (comma == std::string_view::npos) return fw::make_error("Invalid base64 image data");
    auto piece = image_text.substr(comma + 1);
    // Without a second comma find gives npos, and substr then keeps the whole rest.
    piece = piece.substr(0, piece.find(','));
    if (piece.empty()) return fw::make_error("Invalid base64 image data");

    // The file's bytes are held while it decodes: they count against the decode's budget.
    const std::uint64_t file_size = piece.size() / 4 * 3 + 3;
    // Taken before decoding, so an oversized text fails before its bytes are allocated. The amount
    // covers what decode_base64 reserves: 8 symbols count as 9 bytes against a reserve of 8.
    if (!budget.take(file_size)) return fw::make_error(std::string("Image Load Error: ") + kTooLargeToDecode);
    auto bytes = decode_base64(piece);
    if (!bytes) {
        // Only the failure path returns the amount here; on success it is handed to the buffer
        // together with the bytes.
        budget.give_back(file_size);
        return fw::make_error("Base64 Decode Error: " + bytes.error());
    }
    CountedBuffer file;
    file.adopt(budget, std::move(*bytes), file_size);
    return file;
}

fw::Result<Image> decode_base64_image(std::string_view image_text, DecodeOptions options, ProcessBudget::Hold& hold) {
    // Declared before `file`, so it is destroyed after the buffer that is counted against it. File
    // and image decode share this one budget.
    MemoryBudget budget(kMaxDecodeBytes, &hold);
    auto file = image_file_of_text(image_text, budget);
    if (!file) return std::move(file).take_error();
    auto image = load_image(*file, options, budget);
    if (!image) return fw::make_error("Image Load Error: " + image.error());
    return image;
}

fw::Result<Image> decode_base64_image(std::string_view image_text, DecodeOptions options) {
    ProcessBudget::Hold hold;
    return decode_base64_image(image_text, options, hold);
}

}  // namespace tiklon::printing
