// The one JSON writer: structure here, strings by the library's serializer, doubles by to_chars.
#include "framework/json_writer.h"

#include <charconv>
#include <cmath>

namespace fw {

void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (first_.empty()) return;
    if (!first_.back()) out_ += ',';
    first_.back() = false;
}

// nlohmann's serializer, compact, with non-ASCII as UTF-8 and each maximal ill-formed UTF-8 piece
// as one U+FFFD, escapes exactly the characters JSON requires (controls as lower-case \u00xx), and
// nothing else: not "/" and not U+007F. It is the one Json::dump uses, here writing onto the end
// of the text: dump would grow a string of its own, which for a long text (a design, a
// thumbnail) costs several times the escaping.
void JsonWriter::append_string(const Json& string_value) {
    out_.reserve(out_.size() + string_value.get_ref<const std::string&>().size() + 2);
    nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char>(out_), ' ',
                                                  Json::error_handler_t::replace);
    serializer.dump(string_value, false, false, 0);
}

JsonWriter& JsonWriter::open(char bracket) {
    before_value();
    out_ += bracket;
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
    out_ += bracket;
    first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::begin_object() { return open('{'); }
JsonWriter& JsonWriter::end_object() { return close('}'); }
JsonWriter& JsonWriter::begin_array() { return open('['); }
JsonWriter& JsonWriter::end_array() { return close(']'); }

JsonWriter& JsonWriter::key(std::string_view name) {
    before_value();
    append_string(Json(name));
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

// Not the library's: its form is not always the shortest, and it writes 1e15 as 1000000000000000.0.
JsonWriter& JsonWriter::number(double x) {
    before_value();
    if (!std::isfinite(x)) {
        out_ += "null";
        return *this;
    }
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
    (void)ec;  // the buffer always holds a double's shortest form
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    out_ += text;
    // A whole value keeps a fraction so that it reads back as a floating-point number.
    if (text.find_first_of(".e") == std::string_view::npos) out_ += ".0";
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
    before_value();
    append_string(Json(text));
    return *this;
}

JsonWriter& JsonWriter::json(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded: return null();
        case Json::value_t::boolean: return boolean(value.get<bool>());
        case Json::value_t::number_integer: return integer(value.get<std::int64_t>());
        case Json::value_t::number_unsigned: return unsigned_integer(value.get<std::uint64_t>());
        case Json::value_t::number_float: return number(value.get<double>());
        case Json::value_t::string:
            before_value();
            append_string(value);
            return *this;
        case Json::value_t::binary:
            if (is_big_integer(value)) {
                before_value();
                out_ += big_integer_digits(value);
                return *this;
            }
            // Raw bytes have no JSON form of their own: an array of byte values.
            begin_array();
            for (const auto b : value.get_binary()) unsigned_integer(b);
            return end_array();
        case Json::value_t::array:
            begin_array();
            for (const auto& element : value) json(element);
            return end_array();
        case Json::value_t::object:
            begin_object();
            for (const auto& [name, member] : value.items()) {
                key(name);
                json(member);
            }
            return end_object();
    }
    return *this;
}

std::string to_json_text(const Json& value) { return JsonWriter().json(value).take(); }

std::string json_string_literal(std::string_view text) { return JsonWriter().string(text).take(); }

}  // namespace fw
