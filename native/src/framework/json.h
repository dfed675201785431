// JSON values of the command channel, read from text (framework/json_writer.h writes them).
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/result.h"

namespace fw {

using Json = nlohmann::json;

// How deep arrays and objects may nest in a parsed text; the outermost is the first level.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Parses one JSON text, all of it: nothing but white space may follow the value. Objects hold
// their members in byte order of the names, the last of a repeated name winning; a text nested
// deeper than kMaxJsonDepth is refused. An integer literal beyond the 64-bit range is kept with its
// digits (see is_big_integer); a number too large for a double is refused like any malformed text.
Result<Json> parse_json(std::string_view text);

// An integer literal that fits neither int64 nor uint64, as parse_json keeps it.
bool is_big_integer(const Json& value);
std::string big_integer_digits(const Json& value);

}  // namespace fw
