// Reading JSON texts into values, integer literals beyond 64 bits kept with their digits.
#include "framework/json.h"

#include <cstdint>
#include <vector>

namespace fw {
namespace {

// Binary values never come out of a JSON text, so a private subtype marks the integer literals
// that fit no 64-bit type; their bytes are the literal's digits.
constexpr std::uint64_t kBigIntegerSubtype = 0xB16;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_integer_literal(const std::string& literal) {
    return literal.find_first_of(".eE") == std::string::npos;
}

// Builds the value like nlohmann's own DOM parser, except for integer literals that overflow.
class DomBuilder {
public:
    explicit DomBuilder(Json& root) : root_(root) {}

    bool null() { return add(Json(nullptr)); }
    bool boolean(bool b) { return add(Json(b)); }
    bool number_integer(Json::number_integer_t n) { return add(Json(n)); }
    bool number_unsigned(Json::number_unsigned_t n) { return add(Json(n)); }
    bool number_float(Json::number_float_t x, const Json::string_t& literal) {
        if (is_integer_literal(literal)) {
            return add(Json::binary(std::vector<std::uint8_t>(literal.begin(), literal.end()),
                                    kBigIntegerSubtype));
        }
        return add(Json(x));
    }
    bool string(Json::string_t& s) { return add(Json(std::move(s))); }
    bool binary(Json::binary_t& b) { return add(Json::binary(std::move(b))); }
    bool start_object(std::size_t) { return deeper() && open(Json::object()); }
    bool key(Json::string_t& k) {
        // A repeated name lands on the same member, so the last value written wins.
        pending_ = &(*stack_.back())[k];
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return deeper() && open(Json::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error_ = e.what();
        return false;
    }

    const std::string& error() const { return error_; }

private:
    // Values are built, copied, written and freed recursively: their depth is bounded.
    bool deeper() {
        if (stack_.size() < kMaxJsonDepth) return true;
        error_ = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    Json* place(Json value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *pending_ = std::move(value);
        return pending_;
    }
    bool add(Json value) {
        place(std::move(value));
        return true;
    }
    bool open(Json container) {
        stack_.push_back(place(std::move(container)));
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Json*> stack_;
    Json* pending_ = nullptr;
    std::string error_;
};

// Length of the well-formed UTF-8 sequence at the start of `s`, or the length of its longest
// well-formed prefix as a negative number (at least -1) when it is ill-formed.
int utf8_sequence(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return 1;
    int need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i <= need; ++i) {
        if (static_cast<std::size_t>(i) >= s.size()) return -i;
        const auto b = static_cast<unsigned char>(s[static_cast<std::size_t>(i)]);
        if (b < lo || b > hi) return -i;
        lo = 0x80;
        hi = 0xBF;
    }
    return need + 1;
}

}  // namespace

Result<Json> parse_json(std::string_view text) {
    Json root;
    DomBuilder builder(root);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
    if (!ok) {
        return make_error(builder.error().empty() ? std::string("malformed JSON") : builder.error());
    }
    return root;
}

bool is_big_integer(const Json& value) {
    return value.is_binary() && value.get_binary().has_subtype() &&
           value.get_binary().subtype() == kBigIntegerSubtype;
}

std::string big_integer_digits(const Json& value) {
    if (!is_big_integer(value)) return {};
    const auto& bytes = value.get_binary();
    return std::string(bytes.begin(), bytes.end());
}

std::string repair_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const int n = utf8_sequence(text);
        if (n > 0) {
            out.append(text.substr(0, static_cast<std::size_t>(n)));
            text.remove_prefix(static_cast<std::size_t>(n));
        } else {
            out += kReplacement;
            text.remove_prefix(static_cast<std::size_t>(-n));
        }
    }
    return out;
}

}  // namespace fw
