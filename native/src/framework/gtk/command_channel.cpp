// The command channel: a page's message becomes a command call, and its answer goes back to the
// page that asked, on the UI thread.
#include "framework/gtk/host.h"
#include "framework/gtk/page_message.h"
#include "framework/json.h"

namespace fw::gtk {
namespace {

bool from_our_origin(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri) return false;
    std::string_view u(uri);
    return u == kOrigin || (u.starts_with(kOrigin) && u.size() > kOrigin.size() && u[kOrigin.size()] == '/');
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
    auto message = read_page_message(value, from_our_origin(entry.view) ? entry.page_key : std::string_view());
    JSCContext* context = value ? jsc_value_get_context(value) : nullptr;
    switch (message.kind) {
        case PageMessage::Kind::stranger:
            reject_stranger(reply, message.text);
            return;
        case PageMessage::Kind::notice: {
            if (message.text == "painted") on_page_painted(entry);
            if (message.text == "drawn") on_page_drawn(entry);
            JSCValue* nothing = jsc_value_new_null(context);
            webkit_script_message_reply_return_value(reply, nothing);
            g_object_unref(nothing);
            return;
        }
        case PageMessage::Kind::refused:
            reply_failure(reply, context, message.text);
            return;
        case PageMessage::Kind::call:
            break;
    }

    auto pending = std::make_shared<PendingReply>(reply, context);
    auto sink = std::make_shared<PageAnswerSink>(
        post_to_ui, entry.link, entry.link->page(),
        [pending](bool success, std::string text) { pending->answer(success, text); });
    CommandCall call{message.name,
                     std::move(message.body),
                     shared_from_this(),
                     shared(entry),
                     std::make_shared<Responder>(message.name, std::move(sink)),
                     std::move(message.headers),
                     message.body_bytes};
    router_.route(call, true);  // the calling page is one of ours, as checked above
}

}  // namespace fw::gtk
