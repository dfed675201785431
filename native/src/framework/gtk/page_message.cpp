// Reading a page's script message. JSC gives a string as UTF-8 only up to its first lone surrogate
// (no UTF-8 can hold one), without a word: every string is read with its length and refused when it
// comes back short, or "get_label\uD800x" would run get_label.
#include "framework/gtk/page_message.h"

#include <glib.h>

#include <optional>

#include "framework/json.h"
#include "framework/router.h"
#include "framework/utf8.h"

namespace fw::gtk {
namespace {

// A JSC property, released when done.
struct Property {
    Property(JSCValue* object, const char* name) : value(jsc_value_object_get_property(object, name)) {}
    ~Property() { g_clear_object(&value); }
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    bool defined() const { return value && !jsc_value_is_undefined(value) && !jsc_value_is_null(value); }
    bool string() const { return value && jsc_value_is_string(value); }
    JSCValue* value;
};

// The string `value` as UTF-8, all of it, or none when it holds a lone surrogate. A NUL inside is
// a character like any other. The length of a string is its own property, which no script can
// change.
std::optional<std::string> whole_text(JSCValue* value) {
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text = data ? std::string(data, size) : std::string();
    g_bytes_unref(bytes);
    Property length(value, "length");
    const auto units = utf16_length(text);
    if (!length.value || !units || jsc_value_to_double(length.value) != static_cast<double>(*units)) {
        return std::nullopt;
    }
    return text;
}

// A value that is not a string reads as the empty text.
std::optional<std::string> text_of(const Property& property) {
    return property.string() ? whole_text(property.value) : std::string();
}

// The string with each lone surrogate as U+FFFD, as the bridge sends a name. JSON.stringify writes
// a lone surrogate as the escape \udXXX (and only a lone one: a pair stays as its character).
std::string well_formed_text(JSCValue* value) {
    if (auto whole = whole_text(value)) return std::move(*whole);
    gchar* json = jsc_value_to_json(value, 0);
    std::string literal = json ? json : "";
    g_free(json);
    for (auto at = literal.find('\\'); at != std::string::npos; at = literal.find('\\', at + 2)) {
        if (literal.compare(at + 1, 2, "ud") == 0 && at + 3 < literal.size() && literal[at + 3] >= '8') {
            literal.replace(at, 6, "\\ufffd");
        }
    }
    auto parsed = parse_json(literal);
    return parsed && parsed->is_string() ? parsed->get<std::string>() : std::string();
}

}  // namespace

PageMessage read_page_message(JSCValue* value, std::string_view page_key) {
    PageMessage message;
    if (!value || !jsc_value_is_object(value)) {
        message.text = "invalid command message";
        return message;
    }
    Property cmd(value, "cmd");
    message.name = cmd.string() ? well_formed_text(cmd.value) : std::string();
    // Only the bridge of our own top-level page holds the key: a frame inside the page (a data:
    // document, say) or a page of another origin reaches the same handler without it.
    Property key(value, "key");
    const auto key_text = text_of(key);
    if (page_key.empty() || !key_text || *key_text != page_key) {
        message.text = CommandRouter::not_allowed(message.name);
        return message;
    }

    // The bridge's own notices that the page's first frame is drawn, and then that its opening
    // transitions have run; they are no commands.
    Property notice(value, "notice");
    if (notice.defined()) {
        message.kind = PageMessage::Kind::notice;
        message.text = text_of(notice).value_or(std::string());
        return message;
    }

    const auto refuse = [&](const std::string& detail) {
        message.kind = PageMessage::Kind::refused;
        message.text = "invalid args for command " + message.name + ": " + detail;
        return message;
    };
    Property bytes(value, "bytes");
    Property payload(value, "payload");
    if (bytes.defined()) {
        // Typed arrays do not survive the channel: the bridge sends raw bodies as base64.
        auto text = bytes.string() ? whole_text(bytes.value) : std::nullopt;
        // The decoder reads up to a NUL, and base64 holds none.
        if (!text || text->find('\0') != std::string::npos) return refuse("the body is not base64 text");
        message.body_bytes = text->size();
        gsize size = 0;
        guchar* data = g_base64_decode_inplace(text->data(), &size);
        message.body = Bytes(data, data + size);
    } else if (payload.defined()) {
        const auto text = text_of(payload);
        if (!text) return refuse("the body holds a lone surrogate");
        message.body_bytes = text->size();
        auto parsed = parse_json(*text);
        if (!parsed) return refuse(parsed.error());
        message.body = std::move(*parsed);
    }

    Property header_object(value, "headers");
    if (header_object.defined() && jsc_value_is_object(header_object.value)) {
        if (gchar** names = jsc_value_object_enumerate_properties(header_object.value)) {
            std::optional<std::string> bad;
            for (gchar** n = names; *n && !bad; ++n) {
                Property v(header_object.value, *n);
                if (!v.string()) continue;
                if (auto text = whole_text(v.value)) {
                    message.headers.emplace(*n, std::move(*text));
                } else {
                    bad = *n;
                }
            }
            g_strfreev(names);
            if (bad) return refuse("the header " + repair_utf8(*bad) + " holds a lone surrogate");
        }
    }
    message.kind = PageMessage::Kind::call;
    return message;
}

}  // namespace fw::gtk
