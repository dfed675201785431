#include "framework/text.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

// Only ASCII letters fold: a protocol or scheme in another script, or with a blank, is another name.
TEST(TextAsciiCase, FoldsAsciiLettersOnly) {
    const struct {
        std::string_view a, b;
        bool equal;
    } cases[] = {
        {"ZPL", "zpl", true},     {"TsPl", "TSPL", true}, {"", "", true},
        {"ZPL", "ZPL ", false},   {"ZPL", "ZP", false},   {"\xC3\x84", "\xC3\xA4", false},  // Ä, ä
        {"[", "{", false},        {"@", "`", false},      // the bytes beside the letters
    };
    for (const auto& c : cases) EXPECT_EQ(equals_ignoring_ascii_case(c.a, c.b), c.equal) << c.a << " / " << c.b;

    EXPECT_TRUE(starts_with_ignoring_ascii_case("HTTPS://example.com/", "https://"));
    EXPECT_TRUE(starts_with_ignoring_ascii_case("data:", "data:"));
    EXPECT_FALSE(starts_with_ignoring_ascii_case("http:", "https://"));
    EXPECT_FALSE(starts_with_ignoring_ascii_case(" https://x", "https://"));
}

TEST(TextWhiteSpace, TrimsOnlyWhiteSpaceAtTheEnds) {
    struct Case {
        std::string text, trimmed;
    };
    const Case cases[] = {
        {" \t\nArial Black\r\v\f", "Arial Black"},
        {"\xC2\x85\xC2\xA0x\xE1\x9A\x80", "x"},                     // NEL, no-break space, ogham mark
        {"\xE2\x80\x80\xE2\x80\x8Ax\xE2\x80\xA8\xE2\x80\xA9", "x"},   // en quad, hair space, line/para
        {"\xE2\x80\xAFx\xE2\x81\x9F\xE3\x80\x80", "x"},             // narrow nbsp, math space, ideographic
        {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},     // zero width space stays
        {"\xA0x\x85", "\xA0x\x85"},                                     // stray bytes are not spaces
        {"\xC0\xA0" "Arial", "\xC0\xA0" "Arial"},                       // overlong forms of blanks are not
        {"Arial\xE0\x80\xA0", "Arial\xE0\x80\xA0"},                       // spaces: 2, 3 and 4 bytes wide
        {"\xF0\x80\x80\xA0x\xE0\x82\x85", "\xF0\x80\x80\xA0x\xE0\x82\x85"},
        {" a b ", "a b"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
}

}  // namespace
}  // namespace fw
