/*
 * Checks how command arguments are read from the JSON or byte body of a call, and pins the exact
 * wording of the refusals. The tests build up in layers: describe_found names a value, the convert
 * functions accept it or refuse it with a detail, and the read functions look up a key and put the
 * argument and command names in front of that detail. JSON text goes through parse, and call_with
 * wraps a body as a call, so a case runs from source text to final message without an application
 * running.
 */
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "framework/args.h"

namespace {

using fw::Json;

// A text that does not parse marks the test as failed but lets it go on with null, so a mistyped
// case is reported by its text.
Json parse(const std::string& text) {
    auto parsed = fw::parse_json(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed : Json();
}

// The name cmd turns up in none of the expected messages: the readers take the command name as an
// argument of their own, and that is the one they report.
fw::CommandCall call_with(fw::CommandBody body) {
    fw::CommandCall call;
    call.name = "cmd";
    call.body = std::move(body);
    return call;
}

TEST(ArgsDescribeFound, NamesEachKindOfValue) {
    struct Case {
        std::string text;
        std::string found;
    };
    // Integers keep their digits beyond 64 bits: 18446744073709551615 is the unsigned maximum, and
    // one more is still an integer with exact digits. A fraction or an exponent makes a number
    // floating point even when it is whole, so -2e3 reads as -2000.0.
    const Case cases[] = {
        {"null", "null"},
        {"true", "boolean `true`"},
        {"false", "boolean `false`"},
        {"7", "integer `7`"},
        {"-3", "integer `-3`"},
        {"18446744073709551615", "integer `18446744073709551615`"},
        {"18446744073709551616", "integer `18446744073709551616`"},
        {"1.5", "floating point `1.5`"},
        {"3.0", "floating point `3.0`"},
        {"-2e3", "floating point `-2000.0`"},
        {R"("a \"b\"")", R"(string "a \"b\"")"},
        {"[]", "sequence"},
        {"{}", "map"},
    };
    for (const auto& c : cases) EXPECT_EQ(fw::describe_found(parse(c.text)), c.found) << c.text;
}

// One table for every conversion: the value's text and the answer (a value or the detail).
TEST(ArgsConvert, AcceptsOrRefusesByKind) {
    struct Case {
        std::string text;
        std::string text_answer;
        std::string int64_answer;
        std::string double_answer;
        std::string int32_answer;
    };
    // Refusals come in two kinds: invalid type for the wrong kind of value, and invalid value for
    // an integer out of range. 3000000000 therefore passes as int64 but is an invalid value for
    // int32, whose maximum is 2147483647, while 3.0 is an invalid type for both. The double column
    // takes integers too, and null is accepted only by the optional int32.
    const Case cases[] = {
        {R"("x")", "x", "invalid type: string \"x\", expected int64", "invalid type: string \"x\", expected double",
         "invalid type: string \"x\", expected int32"},
        {"null", "invalid type: null, expected a string", "invalid type: null, expected int64",
         "invalid type: null, expected double", "none"},
        {"-3", "invalid type: integer `-3`, expected a string", "-3", "-3", "-3"},
        {"1.5", "invalid type: floating point `1.5`, expected a string",
         "invalid type: floating point `1.5`, expected int64", "1.5", "invalid type: floating point `1.5`, expected int32"},
        {"3.0", "invalid type: floating point `3.0`, expected a string",
         "invalid type: floating point `3.0`, expected int64", "3", "invalid type: floating point `3.0`, expected int32"},
        {"9223372036854775807", "invalid type: integer `9223372036854775807`, expected a string", "9223372036854775807",
         "9.22337e+18", "invalid value: integer `9223372036854775807`, expected int32"},
        {"-9223372036854775808", "invalid type: integer `-9223372036854775808`, expected a string",
         "-9223372036854775808", "-9.22337e+18", "invalid value: integer `-9223372036854775808`, expected int32"},
        {"18446744073709551615", "invalid type: integer `18446744073709551615`, expected a string",
         "invalid value: integer `18446744073709551615`, expected int64", "1.84467e+19",
         "invalid value: integer `18446744073709551615`, expected int32"},
        {"-9223372036854775809", "invalid type: integer `-9223372036854775809`, expected a string",
         "invalid value: integer `-9223372036854775809`, expected int64", "-9.22337e+18",
         "invalid value: integer `-9223372036854775809`, expected int32"},
        {"2147483647", "invalid type: integer `2147483647`, expected a string", "2147483647", "2.14748e+09",
         "2147483647"},
        {"-2147483648", "invalid type: integer `-2147483648`, expected a string", "-2147483648", "-2.14748e+09",
         "-2147483648"},
        {"3000000000", "invalid type: integer `3000000000`, expected a string", "3000000000", "3e+09",
         "invalid value: integer `3000000000`, expected int32"},
        {"-2147483649", "invalid type: integer `-2147483649`, expected a string", "-2147483649", "-2.14748e+09",
         "invalid value: integer `-2147483649`, expected int32"},
        {"true", "invalid type: boolean `true`, expected a string", "invalid type: boolean `true`, expected int64",
         "invalid type: boolean `true`, expected double", "invalid type: boolean `true`, expected int32"},
        {"[1]", "invalid type: sequence, expected a string", "invalid type: sequence, expected int64",
         "invalid type: sequence, expected double", "invalid type: sequence, expected int32"},
        {"{}", "invalid type: map, expected a string", "invalid type: map, expected int64",
         "invalid type: map, expected double", "invalid type: map, expected int32"},
    };
    // Turns either outcome into one string, the printed value or the error, so a single comparison
    // covers both.
    auto show = [](const auto& r, auto print) { return r ? print(*r) : r.error(); };
    for (const auto& c : cases) {
        const Json v = parse(c.text);
        EXPECT_EQ(show(fw::convert_text(v), [](const std::string& s) { return s; }), c.text_answer) << c.text;
        EXPECT_EQ(show(fw::convert_int64(v), [](std::int64_t n) { return std::to_string(n); }), c.int64_answer)
            << c.text;
        EXPECT_EQ(show(fw::convert_double(v),
                       [](double x) {
                           char buf[32];
                           // %g keeps six significant digits, so this column checks magnitude
                           // rather than the exact value: -9223372036854775808 and
                           // -9223372036854775809 both print as -9.22337e+18, and 3.0 prints as 3.
                           std::snprintf(buf, sizeof buf, "%g", x);
                           return std::string(buf);
                       }),
                  c.double_answer)
            << c.text;
        EXPECT_EQ(show(fw::convert_optional_int32(v),
                       [](std::optional<std::int32_t> n) { return n ? std::to_string(*n) : std::string("none"); }),
                  c.int32_answer)
            << c.text;
    }
}

TEST(ArgsConvert, ReadsBigIntegersAsTheNearestDouble) {
    auto x = fw::convert_double(parse("123456789012345678901234567890"));
    ASSERT_TRUE(x);
    // Exact equality works because the literal is rounded to the nearest double as well; a
    // conversion that gathered rounding errors digit by digit could miss it by a step.
    EXPECT_EQ(*x, 123456789012345678901234567890.0);
}

TEST(ArgsConvert, OptionalTextAndBoolean) {
    EXPECT_EQ(fw::convert_optional_text(Json(nullptr)).value(), std::nullopt);
    // An empty string is still a value, so it comes back as present and empty, unlike null.
    EXPECT_EQ(fw::convert_optional_text(Json("")).value(), std::optional<std::string>(""));
    EXPECT_EQ(fw::convert_optional_text(Json(5)).error(), "invalid type: integer `5`, expected a string");
    EXPECT_EQ(fw::convert_optional_bool(Json(nullptr)).value(), std::nullopt);
    EXPECT_EQ(fw::convert_optional_bool(Json(false)).value(), std::optional<bool>(false));
    // Nothing is coerced: 1 and the text "true" are refused although they resemble true.
    EXPECT_EQ(fw::convert_optional_bool(Json(1)).error(), "invalid type: integer `1`, expected a boolean");
    EXPECT_EQ(fw::convert_optional_bool(Json("true")).error(), "invalid type: string \"true\", expected a boolean");
}

TEST(ArgsReadArgument, FindsKeysOnlyInObjects) {
    struct Case {
        std::string body;
        std::string answer;
    };
    // Shared by the cases without a usable key. A body that is no object, such as [4] or null,
    // gets the same answer as an empty object, and ID does not match id because case counts.
    const std::string missing = "invalid args `id` for command `get_label`: command get_label missing required key id";
    // A key that is present with null is not missing: it goes on to the conversion, and int64
    // refuses null by type.
    const Case cases[] = {
        {R"({"id":4})", "4"},
        {R"({"id":4,"extra":true})", "4"},
        {R"({"id":-3})", "-3"},
        {R"({"ID":4})", missing},
        {"{}", missing},
        {"[4]", missing},
        {R"("id")", missing},
        {"null", missing},
        {R"({"id":null})", "invalid args `id` for command `get_label`: invalid type: null, expected int64"},
        {R"({"id":1.5})", "invalid args `id` for command `get_label`: invalid type: floating point `1.5`, expected int64"},
        {R"({"id":18446744073709551615})",
         "invalid args `id` for command `get_label`: invalid value: integer `18446744073709551615`, expected int64"},
    };
    for (const auto& c : cases) {
        auto call = call_with(parse(c.body));
        auto id = fw::read_int64_argument(call, "get_label", "id");
        EXPECT_EQ(id ? std::to_string(*id) : id.error(), c.answer) << c.body;
    }
}

TEST(ArgsReadArgument, TextIsTakenUnchanged) {
    auto call = call_with(parse(R"({"printerName":"  ","n":7})"));
    // The two spaces come back as they were, without trimming or a check for blank text.
    EXPECT_EQ(fw::read_text_argument(call, "get_printer_dpi", "printerName").value(), "  ");
    EXPECT_EQ(fw::read_text_argument(call, "get_printer_dpi", "n").error(),
              "invalid args `n` for command `get_printer_dpi`: invalid type: integer `7`, expected a string");
    EXPECT_EQ(fw::read_double_argument(call, "x", "n").value(), 7.0);
}

TEST(ArgsReadArgument, OptionalKeysReadNoneWhenAbsentOrNull) {
    // Bodies that are arrays or strings count as having no key, which for an optional argument
    // means none and not an error.
    for (std::string body : {"{}", R"({"dpi":null})", "[]", R"("s")"}) {
        auto call = call_with(parse(body));
        auto dpi = fw::read_optional_int32_argument(call, "print_raw_image", "dpi");
        ASSERT_TRUE(dpi) << body;
        EXPECT_EQ(*dpi, std::nullopt);
        auto rotate = fw::read_optional_bool_argument(call, "print_raw_image_cross_platform", "rotate90");
        ASSERT_TRUE(rotate) << body;
        EXPECT_EQ(*rotate, std::nullopt);
    }
    // Optional covers absence and null only: a key with a bad value is refused, here 3000000000
    // for exceeding int32 and a string for not being a boolean.
    auto call = call_with(parse(R"({"dpi":3000000000,"rotate90":"yes"})"));
    EXPECT_EQ(fw::read_optional_int32_argument(call, "print_raw_image", "dpi").error(),
              "invalid args `dpi` for command `print_raw_image`: invalid value: integer `3000000000`, expected int32");
    EXPECT_EQ(fw::read_optional_bool_argument(call, "c", "rotate90").error(),
              "invalid args `rotate90` for command `c`: invalid type: string \"yes\", expected a boolean");
}

TEST(ArgsReadArgument, BytesBodyRefusesEveryKeyedArgument) {
    // A byte body has no keys to look up, so even the optional reader, which gives none for a key
    // missing from JSON, returns an error.
    auto call = call_with(fw::Bytes{1, 2, 3});
    const std::string refusal =
        "invalid args `dpi` for command `print_raw_image`: command print_raw_image expected a value for key dpi but "
        "the IPC call used a bytes payload";
    EXPECT_EQ(fw::read_optional_int32_argument(call, "print_raw_image", "dpi").error(), refusal);
    EXPECT_EQ(fw::read_text_argument(call, "get_label_by_key", "key").error(),
              "invalid args `key` for command `get_label_by_key`: command get_label_by_key expected a value for key key "
              "but the IPC call used a bytes payload");
    // The reader would accept anything with 1, so the error must come from the body check and not
    // from the reader.
    auto record = fw::read_record_argument(call, "save_label", "args",
                                           [](const Json&) -> fw::Result<int> { return 1; });
    EXPECT_EQ(record.error(),
              "invalid args `args` for command `save_label`: command save_label expected a value for key args but the "
              "IPC call used a bytes payload");
}

TEST(ArgsReadArgument, RecordRefusalsCarryTheKeyAndCommand) {
    // A reader returns just the detail; read_record_argument adds the argument and command names
    // in front, as the second case below shows.
    auto reader = [](const Json& v) -> fw::Result<int> {
        if (!v.is_object()) return fw::make_error(fw::type_detail(v, "struct Thing"));
        return 1;
    };
    auto missing = call_with(parse("{}"));
    EXPECT_EQ(fw::read_record_argument(missing, "save_label", "args", reader).error(),
              "invalid args `args` for command `save_label`: command save_label missing required key args");
    auto wrong = call_with(parse(R"({"args":"x"})"));
    EXPECT_EQ(fw::read_record_argument(wrong, "save_label", "args", reader).error(),
              "invalid args `args` for command `save_label`: invalid type: string \"x\", expected struct Thing");
    auto good = call_with(parse(R"({"args":{}})"));
    EXPECT_EQ(fw::read_record_argument(good, "save_label", "args", reader).value(), 1);
}

}  // namespace
