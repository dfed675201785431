// Unicode White_Space at the ends of a text, as searches, font and printer names are trimmed; and
// comparing ASCII names (URI schemes, printer-language names) without regard to case.
#pragma once

#include <string_view>

namespace fw {

// U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000.
bool is_white_space(char32_t c);

// `text` without White_Space at either end; a byte that is not UTF-8 counts as a character that
// is not white space.
std::string_view trim_white_space(std::string_view text);

// Two texts equal but for the case of ASCII letters; other bytes must match exactly.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// Whether `text` begins with `prefix`, ASCII letters compared without regard to case.
bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix);

}  // namespace fw
