// Reading JSON texts into values, integer literals beyond 64 bits kept with their digits.
#include "framework/json.h"

#include <cstdint>
#include <vector>

namespace fw {
namespace {

// Binary values never come out of a JSON text, so a private subtype marks the integer literals
// that fit no 64-bit type; their bytes are the literal's digits.
constexpr std::uint64_t kBigIntegerSubtype = 0xB16;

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

}  // namespace

Result<Json> parse_json(std::string_view text) {
    Json root;
    DomBuilder builder(root);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
    if (!ok) {
        return make_error(builder.error().empty() ? std::string("malformed JSON") : builder.error());
    }
    // The lexer takes a NUL for the end of the text, and so would leave what follows a whole
    // value unread ("{\"id\":1}\0garbage"); inside the value or before it a NUL is refused already.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        return make_error("unexpected NUL at byte " + std::to_string(nul) + "; expected end of input");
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

}  // namespace fw
