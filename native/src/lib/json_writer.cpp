/*
 * Appends JSON to one string without building a tree. Everything that starts a value or key passes
 * through before_value, which places the commas; callers must pair begin with end and give each
 * object value its key.
 */
#include "lib/json_writer.h"

namespace tiklon {

// For {"a":1,"b":2}, key a finds a fresh object and writes no comma, 1 only uses up after_key_,
// and key b writes the comma.
void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (first_.empty()) return;
    if (!first_.back()) out_ += ',';
    first_.back() = false;
}

JsonWriter& JsonWriter::begin_object() {
    before_value();
    out_ += '{';
    // Pushed after before_value, which had to judge the comma by the enclosing level's flag.
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::end_object() {
    out_ += '}';
    // Needs an open level, as pop_back on an empty vector is undefined.
    first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::begin_array() {
    before_value();
    out_ += '[';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::end_array() {
    out_ += ']';
    first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    before_value();
    out_ += fw::json_string_literal(name);
    out_ += ':';
    after_key_ = true;
    return *this;
}

JsonWriter& JsonWriter::null() {
    before_value();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::boolean(bool b) {
    before_value();
    out_ += b ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::integer(std::int64_t n) {
    before_value();
    out_ += std::to_string(n);
    return *this;
}

JsonWriter& JsonWriter::unsigned_integer(std::uint64_t n) {
    before_value();
    out_ += std::to_string(n);
    return *this;
}

JsonWriter& JsonWriter::number(double x) {
    before_value();
    out_ += fw::to_json_text(fw::Json(x));
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
    before_value();
    out_ += fw::json_string_literal(text);
    return *this;
}

JsonWriter& JsonWriter::json(const fw::Json& value) {
    before_value();
    out_ += fw::to_json_text(value);
    return *this;
}

}  // namespace tiklon
