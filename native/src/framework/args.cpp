/*
 * Turns one keyed JSON value of a call into a typed C++ value, or into the refusal text for the
 * page. The read functions look the key up with find_argument, pass the value to a convert
 * function and wrap a failure with argument_refusal. Errors thus have two levels: a convert
 * function answers only the detail, find_argument and the read functions the whole text. Kinds are
 * not coerced, except integers to double, and an integer outside an integer target's range is
 * refused, not truncated.
 */
#include "framework/args.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "framework/json_writer.h"

namespace fw {
namespace {

// The form a double takes in answers, without the quotes: 1.5, 3.0.
std::string double_text(double x) {
    // JSON has no literal for NaN or an infinity, so these are spelled out before the JSON writer
    // is reached.
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    return to_json_text(Json(x));
}

// A big integer is carried in the binary kind, which is_number_integer does not cover, so both
// tests are needed.
bool is_integer(const Json& value) {
    return value.is_number_integer() || is_big_integer(value);
}

std::string missing_key_detail(std::string_view command, std::string_view key) {
    return "command " + std::string(command) + " missing required key " + std::string(key);
}

// Reads a required keyed argument with `convert`; every failure becomes the whole refusal text.
template <class Convert>
auto read_required(const CommandCall& call, std::string_view command, std::string_view key,
                   Convert convert) -> decltype(convert(std::declval<const Json&>())) {
    auto found = find_argument(call.body, command, key);
    // This error is already the whole refusal text; wrapping it again would repeat the "invalid
    // args" prefix.
    if (!found) return std::move(found).take_error();
    // A null pointer means the key is absent. A key present with JSON null goes on to `convert`,
    // so a text argument then answers "invalid type: null, expected a string" instead of a missing
    // key.
    if (*found == nullptr) return make_error(argument_refusal(command, key, missing_key_detail(command, key)));
    auto value = convert(**found);
    if (!value) return make_error(argument_refusal(command, key, value.error()));
    return value;
}

// An optional keyed argument: an absent key reads as null, which `convert` takes as none.
template <class Convert>
auto read_optional(const CommandCall& call, std::string_view command, std::string_view key,
                   Convert convert) -> decltype(convert(std::declval<const Json&>())) {
    auto found = find_argument(call.body, command, key);
    if (!found) return std::move(found).take_error();
    // One constant null stands in for the absent key, so `convert` has a single none case: {} and
    // {"key": null} read alike.
    static const Json null_value;
    auto value = convert(*found == nullptr ? null_value : **found);
    if (!value) return make_error(argument_refusal(command, key, value.error()));
    return value;
}

}  // namespace

std::string describe_found(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded: return "null";
        case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer `" + to_json_text(value) + "`";
        case Json::value_t::number_float: return "floating point `" + double_text(value.get<double>()) + "`";
        case Json::value_t::string: return "string " + json_string_literal(value.get_ref<const std::string&>());
        // Binary has two uses, so a big integer must be recognised before the value is called a
        // byte array.
        case Json::value_t::binary:
            if (is_big_integer(value)) return "integer `" + big_integer_digits(value) + "`";
            return "byte array";
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
    }
    return "null";
}

std::string type_detail(const Json& found, std::string_view expected) {
    return "invalid type: " + describe_found(found) + ", expected " + std::string(expected);
}

// For a value of the right kind but out of range, where type_detail is for the wrong kind:
// 3000000000 read as int32 gives "invalid value: integer `3000000000`, expected int32".
std::string value_detail(const Json& found, std::string_view expected) {
    return "invalid value: " + describe_found(found) + ", expected " + std::string(expected);
}

Result<std::string> convert_text(const Json& value) {
    if (!value.is_string()) return make_error(type_detail(value, "a string"));
    return value.get<std::string>();
}

Result<std::optional<std::string>> convert_optional_text(const Json& value) {
    if (value.is_null()) return std::optional<std::string>();
    if (!value.is_string()) return make_error(type_detail(value, "a string"));
    return std::optional<std::string>(value.get<std::string>());
}

Result<std::int64_t> convert_int64(const Json& value) {
    // is_number_integer is also true for unsigned values, so these must be taken first:
    // 9223372036854775808 is one above the int64 maximum and would turn negative if read as
    // signed.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return make_error(value_detail(value, kInt64Kind));
        }
        return static_cast<std::int64_t>(n);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (is_big_integer(value)) return make_error(value_detail(value, kInt64Kind));
    return make_error(type_detail(value, kInt64Kind));
}

Result<double> convert_double(const Json& value) {
    if (value.is_number()) return value.get<double>();
    // is_number is false for a big integer, so its digits are parsed instead; the double may lose
    // the low ones.
    if (is_big_integer(value)) return std::strtod(big_integer_digits(value).c_str(), nullptr);
    return make_error(type_detail(value, kDoubleKind));
}

Result<std::optional<std::int32_t>> convert_optional_int32(const Json& value) {
    if (value.is_null()) return std::optional<std::int32_t>();
    // Kind comes before range: 1.0 is refused as a type although it is whole. A big integer passes
    // here, enters neither branch below and ends at the range refusal.
    if (!is_integer(value)) return make_error(type_detail(value, kInt32Kind));
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return std::optional<std::int32_t>(static_cast<std::int32_t>(n));
        }
    } else if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max()) {
            return std::optional<std::int32_t>(static_cast<std::int32_t>(n));
        }
    }
    return make_error(value_detail(value, kInt32Kind));
}

Result<std::optional<bool>> convert_optional_bool(const Json& value) {
    if (value.is_null()) return std::optional<bool>();
    if (!value.is_boolean()) return make_error(type_detail(value, "a boolean"));
    return std::optional<bool>(value.get<bool>());
}

std::string argument_refusal(std::string_view command, std::string_view key, std::string_view detail) {
    std::string text = "invalid args `";
    text += key;
    text += "` for command `";
    text += command;
    text += "`: ";
    text += detail;
    return text;
}

// The pointer leads into `body`, so it holds only while the body lives unchanged. Null is an
// answer, not a failure: the body has no such key.
Result<const Json*> find_argument(const CommandBody& body, std::string_view command, std::string_view key) {
    if (std::holds_alternative<Bytes>(body)) {
        return make_error(argument_refusal(command, key,
                                           "command " + std::string(command) + " expected a value for key " +
                                               std::string(key) + " but the IPC call used a bytes payload"));
    }
    const Json& json = std::get<Json>(body);
    if (!json.is_object()) return static_cast<const Json*>(nullptr);
    auto it = json.find(key);
    if (it == json.end()) return static_cast<const Json*>(nullptr);
    return &*it;
}

Result<std::string> read_text_argument(const CommandCall& call, std::string_view command, std::string_view key) {
    return read_required(call, command, key, convert_text);
}

Result<std::int64_t> read_int64_argument(const CommandCall& call, std::string_view command, std::string_view key) {
    return read_required(call, command, key, convert_int64);
}

Result<double> read_double_argument(const CommandCall& call, std::string_view command, std::string_view key) {
    return read_required(call, command, key, convert_double);
}

// A value of the wrong kind or range is still refused, so a page's mistake is not taken for an
// omitted argument.
Result<std::optional<std::int32_t>> read_optional_int32_argument(const CommandCall& call, std::string_view command,
                                                                std::string_view key) {
    return read_optional(call, command, key, convert_optional_int32);
}

Result<std::optional<bool>> read_optional_bool_argument(const CommandCall& call, std::string_view command,
                                                        std::string_view key) {
    return read_optional(call, command, key, convert_optional_bool);
}

}  // namespace fw
