// Unicode White_Space and trimming it from the ends of a text; ASCII case-insensitive comparison.
#include "framework/text.h"

#include <cstddef>

#include "framework/utf8.h"

namespace fw {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the last character that is not white space
    for (std::size_t at = 0; at < text.size();) {
        const auto sequence = utf8_sequence_at(text, at);
        // An ill-formed piece is no blank: "\xC0\xA0" is not an overlong U+0020.
        if (!sequence.well_formed() || !is_white_space(sequence.code_point)) {
            if (end == 0) begin = at;
            end = at + sequence.size;
        }
        at += sequence.size;
    }
    return end == 0 ? std::string_view() : text.substr(begin, end - begin);
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equals_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace fw
