// Answers written straight into compact JSON text, in the forms the pages read: keys in the order
// written, absent optional values as null, doubles in their shortest form, NaN as null.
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

namespace tiklon {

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
    JsonWriter& number(double x);
    JsonWriter& string(std::string_view text);
    JsonWriter& json(const fw::Json& value);

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void before_value();

    std::string out_;
    std::vector<bool> first_;  // one entry per open object or array
    bool after_key_ = false;
};

// The overload set that turns a body's value into JSON. Records add their own overload
// (`void write_json(JsonWriter&, const MyRecord&)`) in their own namespace.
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
inline void write_json(JsonWriter& w, const fw::Json& v) { w.json(v); }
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

}  // namespace tiklon
