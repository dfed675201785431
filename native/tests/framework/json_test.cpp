/*
 * Runs text through the JSON parser and values through the writer, and compares the results byte
 * for byte. The parser gives either a value or an error text, so tests assert success before they
 * look at the value. Integers too large for 64 bits have a form of their own that keeps their
 * digits, and the writer must give those back unchanged. Other tests pin down what is refused:
 * malformed text, a NUL after the value and nesting beyond the limit.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "framework/json.h"
#include "framework/json_writer.h"

namespace {

using fw::Json;

struct ParseCase {
    std::string text;
    std::string written;  // what to_json_text gives back for the parsed value
};

TEST(JsonParse, ReadsAndWritesBackCompactly) {
    const ParseCase cases[] = {
        {R"( { "b" : 1 , "a" : [ true , null , -2 ] } )", R"({"a":[true,null,-2],"b":1})"},
        // Members come out in byte order of the names; upper case sorts before lower case.
        {R"({"b":1,"B":2,"a":3,"_":4})", R"({"B":2,"_":4,"a":3,"b":1})"},
        {R"({"k":1,"k":2})", R"({"k":2})"},
        {"18446744073709551615", "18446744073709551615"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"1.5", "1.5"},
        {"3.0", "3.0"},
        {"1e2", "100.0"},
        {R"("\u00e9\/")", "\"\xC3\xA9/\""},
    };
    for (const auto& c : cases) {
        auto parsed = fw::parse_json(c.text);
        ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
        EXPECT_EQ(fw::to_json_text(*parsed), c.written) << c.text;
    }
}

TEST(JsonParse, KeepsIntegersBeyondSixtyFourBitsWithTheirDigits) {
    // The first two lie one step past the 64-bit ranges. Read as doubles they would be rounded,
    // and the digits could not be given back.
    for (std::string digits : {"18446744073709551616", "-9223372036854775809",
                               "123456789012345678901234567890"}) {
        auto parsed = fw::parse_json(digits);
        ASSERT_TRUE(parsed) << digits;
        EXPECT_TRUE(fw::is_big_integer(*parsed)) << digits;
        EXPECT_EQ(fw::big_integer_digits(*parsed), digits);
        EXPECT_EQ(fw::to_json_text(*parsed), digits);
    }
    auto nested = fw::parse_json(R"({"id":[99999999999999999999]})");
    ASSERT_TRUE(nested);
    EXPECT_TRUE(fw::is_big_integer((*nested)["id"][0]));
    // A float literal of the same size is an ordinary double.
    auto fraction = fw::parse_json("99999999999999999999.0");
    ASSERT_TRUE(fraction);
    EXPECT_TRUE(fraction->is_number_float());
    // Holding binary data is not enough to pass for a big integer.
    EXPECT_FALSE(fw::is_big_integer(Json::binary({1, 2})));
}

TEST(JsonParse, RefusesMalformedText) {
    // 1e400 is well-formed but exceeds the largest double, about 1.8e308, and is refused rather
    // than turned into infinity. The last text holds a byte that never occurs in UTF-8.
    for (std::string text : {"", "{", "[1,]", "{\"a\"}", "nul", "1e400", "-1e400", "{} {}", "\"\xFF\""}) {
        auto parsed = fw::parse_json(text);
        EXPECT_FALSE(parsed) << text;
        if (!parsed) {
            EXPECT_FALSE(parsed.error().empty());
        }
    }
}

// The parser's lexer takes a NUL for the end of its input: what follows a whole value must not go
// unread.
TEST(JsonParse, RefusesANulAfterTheValue) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after a NUL, where a plain literal would be cut. Positions
    // count from 0: {"id":1} fills bytes 0 to 7, so its NUL is at 8, and in the third case the
    // space before the NUL moves it to 4.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"id\":1}\0garbage"s, "unexpected NUL at byte 8; expected end of input"},
        {"{\"id\":1}\0"s, "unexpected NUL at byte 8; expected end of input"},
        {"[1] \0 [2]"s, "unexpected NUL at byte 4; expected end of input"},
        {"7\0"s, "unexpected NUL at byte 1; expected end of input"},
    };
    for (const auto& [text, error] : cases) {
        auto parsed = fw::parse_json(text);
        ASSERT_FALSE(parsed) << ::testing::PrintToString(text);
        EXPECT_EQ(parsed.error(), error);
    }
    // Before the value or inside it, the parser refuses a NUL itself.
    for (const std::string text : {"\0{}"s, "{\"a\":\0}"s, "\"a\0b\""s}) {
        EXPECT_FALSE(fw::parse_json(text)) << ::testing::PrintToString(text);
    }
    // An escaped NUL is ordinary text to the lexer and is accepted, as is the space after the
    // value.
    EXPECT_TRUE(fw::parse_json(R"({"a":"\u0000"} )"));
}

TEST(JsonParse, RefusesNestingBeyondItsDepth) {
    // Wraps `inner` in `depth` levels: two levels around 1 give [[1]] or {"a":{"a":1}}.
    const auto nested = [](std::size_t depth, char open, char close, const std::string& inner) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) text += open == '{' ? std::string("{\"a\":") : std::string(1, open);
        text += inner;
        text.append(depth, close);
        return text;
    };
    for (const auto& [open, close] : {std::pair{'[', ']'}, std::pair{'{', '}'}}) {
        auto deepest = fw::parse_json(nested(fw::kMaxJsonDepth, open, close, "1"));
        ASSERT_TRUE(deepest) << open << ": " << deepest.error();
        // The input has no spaces, so equal length shows that no level was lost. Comparing sizes
        // also keeps a failure message short.
        EXPECT_EQ(fw::to_json_text(*deepest).size(), nested(fw::kMaxJsonDepth, open, close, "1").size());
        // One level past the limit checks the exact edge. The second depth is far beyond it, where
        // a parser that recursed for each level could run out of stack.
        for (const std::size_t depth : {fw::kMaxJsonDepth + 1, std::size_t{100000}}) {
            auto refused = fw::parse_json(nested(depth, open, close, "1"));
            ASSERT_FALSE(refused) << open << " at " << depth;
            EXPECT_EQ(refused.error(), "nested deeper than 512 levels");
        }
    }
    // Mixed, and still refused when the text is broken further on.
    EXPECT_FALSE(fw::parse_json(nested(300, '[', ']', nested(300, '{', '}', "1"))));
    EXPECT_FALSE(fw::parse_json(std::string(600, '[')));
}

TEST(JsonText, WritesStringsWithTheAnswerEscapes) {
    struct Case {
        std::string text;
        std::string literal;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"q\"b\\", R"("q\"b\\")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"\x7f/", "\"\x7f/\""},
        {"\xC3\xA9\xE2\x82\xAC", "\"\xC3\xA9\xE2\x82\xAC\""},
        {"a\xFFz", "\"a\xEF\xBF\xBDz\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fw::json_string_literal(c.text), c.literal);
        // The literal writer and the value writer must agree on each string, so both are held to
        // the same text.
        EXPECT_EQ(fw::to_json_text(Json(c.text)), c.literal);
    }
    // Member names go through the same replacement as values.
    EXPECT_EQ(fw::to_json_text(Json{{"a\xFF", 1}}), "{\"a\xEF\xBF\xBD\":1}");
}

TEST(JsonText, WritesNumbersInTheirShortestForm) {
    struct Case {
        Json value;
        std::string text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // A whole double keeps its ".0", so it is read back as a float and not an integer, and
    // negative zero keeps its sign. JSON has no form for NaN or the infinities, so they are
    // written as null.
    const Case cases[] = {
        {Json(50.0), "50.0"},
        {Json(0.0), "0.0"},
        {Json(-0.0), "-0.0"},
        {Json(0.1), "0.1"},
        {Json(1.0 / 3.0), "0.3333333333333333"},
        {Json(std::nan("")), "null"},
        {Json(inf), "null"},
        {Json(-inf), "null"},
        {Json(std::int64_t{-42}), "-42"},
        {Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {Json(true), "true"},
        {Json(nullptr), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(fw::to_json_text(c.value), c.text);
    // Very large and very small doubles may take an exponent, but must read back exactly.
    for (double x : {1e300, 5e-324, 1.7976931348623157e308, 123456789012345678.0}) {
        auto back = fw::parse_json(fw::to_json_text(Json(x)));
        ASSERT_TRUE(back);
        // Compared with plain equality on purpose: one lost digit in the written text would give a
        // neighbouring double.
        EXPECT_EQ(back->get<double>(), x);
    }
}

}  // namespace
