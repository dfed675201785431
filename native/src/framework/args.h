// Reading a command's arguments by key, with the refusal texts the pages see.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/command.h"
#include "framework/json.h"
#include "framework/result.h"

namespace fw {

// Short names of the numeric kinds in "expected …" details.
inline constexpr std::string_view kInt64Kind = "int64";
inline constexpr std::string_view kInt32Kind = "int32";
inline constexpr std::string_view kDoubleKind = "double";

// How a found value is described: "null", "boolean `true`", "integer `7`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_found(const Json& value);
// "invalid type: {found}, expected {expected}"
std::string type_detail(const Json& found, std::string_view expected);
// "invalid value: {found}, expected {expected}"
std::string value_detail(const Json& found, std::string_view expected);

// Conversions of one found value; the error is the detail.
Result<std::string> convert_text(const Json& value);
Result<std::optional<std::string>> convert_optional_text(const Json& value);
Result<std::int64_t> convert_int64(const Json& value);
Result<double> convert_double(const Json& value);
Result<std::optional<std::int32_t>> convert_optional_int32(const Json& value);
Result<std::optional<bool>> convert_optional_bool(const Json& value);

// "invalid args `{key}` for command `{command}`: {detail}"
std::string argument_refusal(std::string_view command, std::string_view key, std::string_view detail);

// The value under `key`, or null when the key is absent (a body that is not an object has no
// keys). A raw-bytes body refuses every key; the error is then the whole refusal text.
Result<const Json*> find_argument(const CommandBody& body, std::string_view command,
                                  std::string_view key);

// Required keyed arguments; the error is the whole refusal text.
Result<std::string> read_text_argument(const CommandCall& call, std::string_view command,
                                       std::string_view key);
Result<std::int64_t> read_int64_argument(const CommandCall& call, std::string_view command,
                                         std::string_view key);
Result<double> read_double_argument(const CommandCall& call, std::string_view command,
                                    std::string_view key);
// Optional keyed arguments: absent or null is none.
Result<std::optional<std::int32_t>> read_optional_int32_argument(const CommandCall& call,
                                                                std::string_view command,
                                                                std::string_view key);
Result<std::optional<bool>> read_optional_bool_argument(const CommandCall& call,
                                                        std::string_view command,
                                                        std::string_view key);

// A record under `key`: `reader` converts the found value and answers a detail on failure.
template <class Reader>
auto read_record_argument(const CommandCall& call, std::string_view command, std::string_view key,
                          Reader reader) -> decltype(reader(std::declval<const Json&>())) {
    auto found = find_argument(call.body, command, key);
    if (!found) return std::move(found).take_error();
    if (*found == nullptr) {
        return make_error(argument_refusal(
            command, key,
            "command " + std::string(command) + " missing required key " + std::string(key)));
    }
    auto record = reader(**found);
    if (!record) return make_error(argument_refusal(command, key, record.error()));
    return record;
}

}  // namespace fw
