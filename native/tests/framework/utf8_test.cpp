// The one UTF-8 decoder: what it takes at a position, and the checks and repair built on it.
#include "framework/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace fw {
namespace {

TEST(Utf8Sequence, TakesACharacterOrTheMaximalIllFormedSubpart) {
    using F = Utf8Sequence::Fault;
    struct Case {
        const char* what;
        std::string text;
        std::size_t size;
        F fault;
        char32_t code_point;  // checked for characters only
    } cases[] = {
        {"ASCII", "A", 1, F::none, U'A'},
        {"U+0000", std::string("\0", 1), 1, F::none, 0},
        {"U+007F", "\x7F", 1, F::none, 0x7F},
        {"two bytes, least", "\xC2\x80", 2, F::none, 0x80},
        {"two bytes, most", "\xDF\xBF", 2, F::none, 0x7FF},
        {"three bytes, least", "\xE0\xA0\x80", 3, F::none, 0x800},
        {"last before the surrogates", "\xED\x9F\xBF", 3, F::none, 0xD7FF},
        {"first after the surrogates", "\xEE\x80\x80", 3, F::none, 0xE000},
        {"U+FFFD", "\xEF\xBF\xBD", 3, F::none, 0xFFFD},
        {"four bytes, least", "\xF0\x90\x80\x80", 4, F::none, 0x10000},
        {"U+1F600", "\xF0\x9F\x98\x80", 4, F::none, 0x1F600},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", 4, F::none, 0x10FFFF},
        {"only the first character", "\xC3\xA9x", 2, F::none, 0xE9},
        {"lone continuation", "\x80", 1, F::invalid, 0},
        {"lone continuation, last", "\xBF", 1, F::invalid, 0},
        {"C0, overlong always", "\xC0\x80", 1, F::invalid, 0},
        {"C1, overlong always", "\xC1\xBF", 1, F::invalid, 0},
        {"overlong three bytes", "\xE0\x80\x80", 1, F::invalid, 0},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", 1, F::invalid, 0},
        {"surrogate", "\xED\xA0\x80", 1, F::invalid, 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 1, F::invalid, 0},
        {"F5, past Unicode", "\xF5\x80\x80\x80", 1, F::invalid, 0},
        {"F8", "\xF8\x88\x80\x80\x80", 1, F::invalid, 0},
        {"FF", "\xFF", 1, F::invalid, 0},
        {"two-byte lead before ASCII", "\xC3z", 1, F::invalid, 0},
        {"three bytes broken at the third", "\xE2\x82z", 2, F::invalid, 0},
        {"four bytes broken at the fourth", "\xF0\x9F\x98z", 3, F::invalid, 0},
        {"a new lead breaks the old", "\xE2\xC3\xA9", 1, F::invalid, 0},
        {"two-byte lead at the end", "\xC3", 1, F::truncated, 0},
        {"three bytes cut after two", "\xE2\x82", 2, F::truncated, 0},
        {"four bytes cut after three", "\xF0\x9F\x98", 3, F::truncated, 0},
        {"a bad lead at the end is invalid", "\xF5", 1, F::invalid, 0},
        {"cut before a byte that would not fit", "\xE0", 1, F::truncated, 0},
    };
    for (const auto& c : cases) {
        const auto sequence = utf8_sequence_at(c.text, 0);
        EXPECT_EQ(sequence.size, c.size) << c.what;
        EXPECT_EQ(sequence.fault, c.fault) << c.what;
        if (c.fault == F::none) {
            EXPECT_EQ(sequence.code_point, c.code_point) << c.what;
        }
    }
    // A position inside the text reads from there.
    const std::string text = "a\xE2\x82\xAC";
    EXPECT_EQ(utf8_sequence_at(text, 1).code_point, 0x20ACu);
    EXPECT_EQ(utf8_sequence_at(text, 2).fault, Utf8Sequence::Fault::invalid);
}

TEST(Utf8WellFormed, OnlyWellFormedText) {
    const std::pair<std::string, bool> cases[] = {
        {"Arial", true},
        {"IPAゴシック", true},
        {"\xF0\x9F\x98\x80", true},  // U+1F600
        {"", true},
        {std::string("A\0b", 3), true},  // U+0000 is a character
        {"\xED\xA0\x80", false},         // a surrogate
        {"\xC0\xA0", false},             // overlong
        {"\xE0\x80\xA0", false},
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"Arial\xFF", false},
        {"Ari\xC3", false},  // cut short
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(is_utf8(text), valid) << ::testing::PrintToString(text);
}

TEST(Utf8Repair, ReplacesEachIllFormedPieceOnce) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"", ""},
        {"ok \xF0\x9F\x98\x80", "ok \xF0\x9F\x98\x80"},
        {"\x80", r},                               // lone continuation byte
        {"\xC0\xAF", r + r},                       // overlong form
        {"\xE2\x82", r},                           // truncated at the end
        {"\xE2\x82z", r + "z"},                    // truncated before a character
        {"\xED\xA0\x80", r + r + r},               // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},       // beyond U+10FFFF
        {"\xF5z", r + "z"},
    };
    for (const auto& c : cases) EXPECT_EQ(repair_utf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace fw
