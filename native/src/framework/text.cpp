#include "framework/text.h"

#include <cstddef>
#include <utility>

namespace fw {
namespace {

constexpr char32_t kMalformed = 0xFFFD;

// The code point at `bytes[at]` and its width; a malformed byte is one character of its own.
std::pair<char32_t, std::size_t> decode_at(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return {lead, 1};
    const std::size_t width = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (width == 0 || at + width > bytes.size()) return {kMalformed, 1};
    char32_t code = lead & (0x7F >> width);
    for (std::size_t k = 1; k < width; ++k) {
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if ((next & 0xC0) != 0x80) return {kMalformed, 1};
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters: "\xC0\xA0" is no blank.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[width] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {kMalformed, 1};
    return {code, width};
}

}  // namespace

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the last character that is not white space
    for (std::size_t at = 0; at < text.size();) {
        const auto [code, width] = decode_at(text, at);
        if (!is_white_space(code)) {
            if (end == 0) begin = at;
            end = at + width;
        }
        at += width;
    }
    return end == 0 ? std::string_view() : text.substr(begin, end - begin);
}

}  // namespace fw
