// Compact JSON text in the forms the pages read: keys in the order written, absent optional values
// as null, strings with only the escapes JSON needs, doubles in their shortest form, NaN as null.
// Records are streamed in field order; a parsed value is written by walking it the same way.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/json.h"

namespace fw {

class JsonWriter {
public:
    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    JsonWriter& end_array();
    JsonWriter& key(std::string_view name);
    // `key` followed by the value, written by the write_json overload for its type.
    template <class T>
    JsonWriter& field(std::string_view name, const T& value);

    JsonWriter& null();
    JsonWriter& boolean(bool b);
    JsonWriter& integer(std::int64_t n);
    JsonWriter& unsigned_integer(std::uint64_t n);
    // NaN and the infinities as null; a whole value keeps ".0" (50.0).
    JsonWriter& number(double x);
    // Invalid UTF-8 is replaced by U+FFFD, one for each maximal ill-formed piece.
    JsonWriter& string(std::string_view text);
    // Objects in their member order (byte order of the names for parsed ones); integer literals
    // kept by parse_json as their digits.
    JsonWriter& json(const Json& value);

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void before_value();
    JsonWriter& open(char bracket);
    JsonWriter& close(char bracket);
    void append_string(const Json& string_value);

    std::string out_;
    std::vector<bool> first_;  // one entry per open object or array
    bool after_key_ = false;
};

// The overload set that turns a body's value into JSON. Records add their own overload
// (`void write_json(fw::JsonWriter&, const MyRecord&)`) in their own namespace.
inline void write_json(JsonWriter& w, std::nullptr_t) { w.null(); }
inline void write_json(JsonWriter& w, std::nullopt_t) { w.null(); }
inline void write_json(JsonWriter& w, bool b) { w.boolean(b); }
template <std::integral T>
    requires(!std::same_as<T, bool>)
void write_json(JsonWriter& w, T n) {
    if constexpr (std::is_signed_v<T>) {
        w.integer(n);
    } else {
        w.unsigned_integer(n);
    }
}
inline void write_json(JsonWriter& w, double x) { w.number(x); }
inline void write_json(JsonWriter& w, std::string_view s) { w.string(s); }
inline void write_json(JsonWriter& w, const std::string& s) { w.string(s); }
inline void write_json(JsonWriter& w, const char* s) { w.string(s); }
inline void write_json(JsonWriter& w, const Json& v) { w.json(v); }
template <class T>
void write_json(JsonWriter& w, const std::optional<T>& v);
template <class T>
void write_json(JsonWriter& w, const std::vector<T>& v);

template <class T>
void write_json(JsonWriter& w, const std::optional<T>& v) {
    if (v) {
        write_json(w, *v);
    } else {
        w.null();
    }
}

template <class T>
void write_json(JsonWriter& w, const std::vector<T>& v) {
    w.begin_array();
    for (const auto& element : v) write_json(w, element);
    w.end_array();
}

template <class T>
JsonWriter& JsonWriter::field(std::string_view name, const T& value) {
    key(name);
    write_json(*this, value);
    return *this;
}

// One value as JSON text.
template <class T>
std::string json_text_of(const T& value) {
    JsonWriter w;
    write_json(w, value);
    return w.take();
}

// A parsed or built value as JSON text.
std::string to_json_text(const Json& value);

// `text` as one JSON string literal.
std::string json_string_literal(std::string_view text);

}  // namespace fw
