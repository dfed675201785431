// Percent-decoding, strict for the write_file path and lenient for asset paths.
#include "framework/percent_decode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace fw {
namespace {

TEST(PercentDecode, RefusesOrKeepsABrokenEscape) {
    struct Case {
        std::string text;
        std::optional<std::string> strict;  // none: refused
        std::string lenient;
    } cases[] = {
        {"", "", ""},
        {"plain/path.json", "plain/path.json", "plain/path.json"},
        {"dir%20with%20space", "dir with space", "dir with space"},
        {"%C3%bc%7c", "\xC3\xBC|", "\xC3\xBC|"},  // digits of either case
        {"%00%FF", std::string("\0\xFF", 2), std::string("\0\xFF", 2)},
        {"%2541", "%41", "%41"},  // decoded once only
        {"a+b", "a+b", "a+b"},    // no form encoding
        {"%", std::nullopt, "%"},
        {"a%2", std::nullopt, "a%2"},
        {"%zz.js", std::nullopt, "%zz.js"},
        {"%4g", std::nullopt, "%4g"},
        {"%%41", std::nullopt, "%A"},  // decoding goes on after a kept "%"
        {"%4%41", std::nullopt, "%4A"},
    };
    for (const auto& c : cases) {
        auto strict = percent_decode(c.text, MalformedEscape::refuse);
        if (c.strict) {
            ASSERT_TRUE(strict) << c.text;
            EXPECT_EQ(*strict, *c.strict) << c.text;
        } else {
            ASSERT_FALSE(strict) << c.text;
            EXPECT_EQ(strict.error(), "invalid percent-encoding") << c.text;
        }
        auto lenient = percent_decode(c.text, MalformedEscape::keep);
        ASSERT_TRUE(lenient) << c.text;
        EXPECT_EQ(*lenient, c.lenient) << c.text;
    }
}

}  // namespace
}  // namespace fw
