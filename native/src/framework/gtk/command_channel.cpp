// The command channel: a page's message becomes a command call, and its answer goes back to the
// page that asked, on the UI thread.
#include "framework/gtk/host.h"
#include "framework/json.h"
#include "framework/utf8.h"

namespace fw::gtk {
namespace {

bool from_our_origin(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri) return false;
    std::string_view u(uri);
    return u == kOrigin || (u.starts_with(kOrigin) && u.size() > kOrigin.size() && u[kOrigin.size()] == '/');
}

// A string of the page as UTF-8, all of it: a NUL inside is a character like any other, not the
// end of the text (a name cut there would run another command).
std::string js_string(JSCValue* value) {
    if (!value || !jsc_value_is_string(value)) return {};
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string out = data ? std::string(data, size) : std::string();
    g_bytes_unref(bytes);
    return out;
}

JSCValue* new_js_string(JSCContext* context, std::string_view text) {
    GBytes* bytes = g_bytes_new_static(text.data(), text.size());  // copied into the string
    JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    return value;
}

// A failure of the bridge's call goes back as the value {error: text}, which the bridge throws: an
// error message is a C string, and a NUL in the text (the name of a call, say) would end it there.
void reply_failure(WebKitScriptMessageReply* reply, JSCContext* context, std::string_view text) {
    JSCValue* error = new_js_string(context, text);
    JSCValue* answer = jsc_value_new_object(context, nullptr, nullptr);
    jsc_value_object_set_property(answer, "error", error);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    g_object_unref(error);
}

// A refusal of a caller that is not the bridge (a frame, another origin) rejects its call, as any
// script expects; the message cannot hold a NUL, which it shows as U+FFFD.
void reject_stranger(WebKitScriptMessageReply* reply, std::string_view text) {
    std::string message;
    for (const char c : text) {
        if (c == '\0') {
            message += "\xEF\xBF\xBD";
        } else {
            message += c;
        }
    }
    webkit_script_message_reply_return_error_message(reply, message.c_str());
}

// A JSC property, released when done.
struct Property {
    Property(JSCValue* object, const char* name) : value(jsc_value_object_get_property(object, name)) {}
    ~Property() { g_clear_object(&value); }
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    bool defined() const { return value && !jsc_value_is_undefined(value) && !jsc_value_is_null(value); }
    JSCValue* value;
};

// What a page's call needs to be answered later, kept until the answer has gone (UI thread).
struct PendingReply {
    PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void answer(bool success, const std::string& json_text) {
        if (success) {
            // The text itself, parsed by the bridge: a value built here would reach the page with
            // its object keys in another order.
            JSCValue* value = new_js_string(context, json_text);
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
            return;
        }
        // Failures travel as a JSON string; the page gets the plain text.
        auto parsed = parse_json(json_text);
        std::string text = parsed && parsed->is_string() ? parsed->get<std::string>() : json_text;
        reply_failure(reply, context, text);
    }

    WebKitScriptMessageReply* reply;
    JSCContext* context;
};

}  // namespace

void Host::on_view_message(WindowEntry& entry, JSCValue* value, WebKitScriptMessageReply* reply) {
    if (!value || !jsc_value_is_object(value)) {
        reject_stranger(reply, "invalid command message");
        return;
    }
    JSCContext* context = jsc_value_get_context(value);
    const auto refuse = [&](std::string_view error) { reply_failure(reply, context, error); };
    Property cmd(value, "cmd");
    const std::string name = repair_utf8(js_string(cmd.value));
    // Only the bridge of our own top-level page holds the key: a frame inside the page (a data:
    // document, say) or a page of another origin reaches the same handler without it.
    Property key(value, "key");
    if (!from_our_origin(entry.view) || entry.page_key.empty() || js_string(key.value) != entry.page_key) {
        reject_stranger(reply, CommandRouter::not_allowed(name));
        return;
    }

    // The bridge's own notices that the page's first frame is drawn, and then that its opening
    // transitions have run; they are no commands.
    Property notice(value, "notice");
    if (notice.defined()) {
        const std::string what = js_string(notice.value);
        if (what == "painted") on_page_painted(entry);
        if (what == "drawn") on_page_drawn(entry);
        JSCValue* nothing = jsc_value_new_null(context);
        webkit_script_message_reply_return_value(reply, nothing);
        g_object_unref(nothing);
        return;
    }

    CommandBody body = Json::object();
    std::size_t body_bytes = 0;
    Property bytes(value, "bytes");
    Property payload(value, "payload");
    if (bytes.defined()) {
        // Typed arrays do not survive the channel: the bridge sends raw bodies as base64.
        if (!jsc_value_is_string(bytes.value)) {
            refuse("invalid args for command " + name + ": the body is not base64 text");
            return;
        }
        std::string text = js_string(bytes.value);
        // The decoder reads up to a NUL, and base64 holds none.
        if (text.find('\0') != std::string::npos) {
            refuse("invalid args for command " + name + ": the body is not base64 text");
            return;
        }
        body_bytes = text.size();
        gsize size = 0;
        guchar* data = g_base64_decode_inplace(text.data(), &size);
        body = Bytes(data, data + size);
    } else if (payload.defined()) {
        const std::string text = js_string(payload.value);
        body_bytes = text.size();
        auto parsed = parse_json(text);
        if (!parsed) {
            refuse("invalid args for command " + name + ": " + parsed.error());
            return;
        }
        body = std::move(*parsed);
    }

    std::map<std::string, std::string> headers;
    Property header_object(value, "headers");
    if (header_object.defined() && jsc_value_is_object(header_object.value)) {
        if (gchar** names = jsc_value_object_enumerate_properties(header_object.value)) {
            for (gchar** n = names; *n; ++n) {
                Property v(header_object.value, *n);
                if (v.value && jsc_value_is_string(v.value)) headers.emplace(*n, js_string(v.value));
            }
            g_strfreev(names);
        }
    }

    auto pending = std::make_shared<PendingReply>(reply, context);
    auto sink = std::make_shared<PageAnswerSink>(
        post_to_ui, entry.link, entry.link->page(),
        [pending](bool success, std::string text) { pending->answer(success, text); });
    CommandCall call{name,
                     std::move(body),
                     shared_from_this(),
                     shared(entry),
                     std::make_shared<Responder>(name, std::move(sink)),
                     std::move(headers),
                     body_bytes};
    router_.route(call, true);  // the calling page is one of ours, as checked above
}

}  // namespace fw::gtk
