#include "framework/text.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

// Only ASCII letters fold: a protocol or scheme in another script, or with a blank, is another name.
TEST(AsciiCase, FoldsAsciiLettersOnly) {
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

}  // namespace
}  // namespace fw
