// UTF-8 read one sequence at a time, well-formed as Unicode defines it: the one check that
// validation, repair with U+FFFD and decoding of the native side build on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// What begins at one position of a text: a character, or an ill-formed piece to step over.
struct Utf8Sequence {
    enum class Fault {
        none,       // a character
        invalid,    // a byte that cannot begin or continue the sequence
        truncated,  // the text ends inside a sequence that was well-formed so far
    };
    // Bytes taken: the character's (1 to 4), or the maximal ill-formed subpart's (1 to 3), the
    // lead byte and the continuation bytes that could still have led to a character.
    std::size_t size = 0;
    char32_t code_point = 0;  // the character, when there is no fault
    Fault fault = Fault::none;

    bool well_formed() const { return fault == Fault::none; }
};

// The sequence that begins at `text[at]`; `at` is below `text.size()`. Overlong forms,
// surrogates, values past U+10FFFF and the bytes C0, C1 and F5 to FF are never well-formed.
Utf8Sequence utf8_sequence_at(std::string_view text, std::size_t at);

// Whether all of `text` is well-formed; U+0000 is a character like any other.
bool is_utf8(std::string_view text);

// How many UTF-16 code units the characters of `text` take (two for one past U+FFFF), or none when
// `text` is not well-formed: what a script's string of the same characters gives as its length.
std::optional<std::size_t> utf16_length(std::string_view text);

// `text` with each maximal ill-formed subpart replaced by one U+FFFD.
std::string repair_utf8(std::string_view text);

}  // namespace fw
