#include <libsoup/soup.h>

#include <cstring>

#include "framework/gtk/host.h"
#include "framework/json.h"
#include "framework/serving.h"

namespace fw::gtk {
namespace {

// The only script put into a page: the bridge object, and the drag regions of a frameless window.
constexpr std::string_view kBridgeScript = R"JS((function () {
  if (window.top !== window || location.origin !== ORIGIN) return;
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.CHANNEL;
  if (!channel) return;
  var label = LABEL;
  function base64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }
  var bridge = {
    windowLabel: label,
    onEvent: null,
    post: function (m) {
      var wire = { cmd: String(m.cmd), headers: m.headers || {} };
      if (m.payload instanceof Uint8Array) wire.bytes = base64(m.payload);
      else wire.payload = JSON.stringify(m.payload === undefined ? {} : m.payload);
      return channel.postMessage(wire).catch(function (e) {
        throw e && typeof e.message === 'string' ? e.message : String(e);
      });
    },
  };
  Object.defineProperty(window, '__TIKLON_BRIDGE__', { value: bridge });

  function region(el) {
    for (; el && el.nodeType === 1; el = el.parentElement) {
      var style = getComputedStyle(el);
      var r = style.getPropertyValue('-webkit-app-region') || style.getPropertyValue('app-region');
      if (r === 'no-drag' || el.classList.contains('no-drag')) return false;
      if (r === 'drag' || el.classList.contains('drag')) return true;
    }
    return false;
  }
  window.addEventListener('mousedown', function (e) {
    if (e.button !== 0 || !region(e.target)) return;
    var twice = e.detail === 2;
    if (twice) e.preventDefault();
    bridge.post({ cmd: twice ? 'plugin:window|toggle_maximize' : 'plugin:window|start_dragging', payload: { label: label } })
      .catch(function () {});
  }, true);
})();)JS";

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string bridge_script(const std::string& label) {
    std::string script(kBridgeScript);
    script = replace_all(std::move(script), "ORIGIN", json_string_literal(kOrigin));
    script = replace_all(std::move(script), "CHANNEL", kChannel);
    return replace_all(std::move(script), "LABEL", json_string_literal(label));
}

bool from_our_origin(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri) return false;
    std::string_view u(uri);
    return u == kOrigin || (u.starts_with(kOrigin) && u.size() > kOrigin.size() && u[kOrigin.size()] == '/');
}

std::string js_string(JSCValue* value) {
    if (!value || !jsc_value_is_string(value)) return {};
    char* text = jsc_value_to_string(value);
    std::string out = text ? text : "";
    g_free(text);
    return out;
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
            JSCValue* value = jsc_value_new_from_json(context, json_text.c_str());
            if (value) {
                webkit_script_message_reply_return_value(reply, value);
                g_object_unref(value);
                return;
            }
            webkit_script_message_reply_return_error_message(reply, "the answer is not valid JSON");
            return;
        }
        // Failures travel as a JSON string; the page gets the plain text.
        auto parsed = parse_json(json_text);
        std::string text = parsed && parsed->is_string() ? parsed->get<std::string>() : json_text;
        webkit_script_message_reply_return_error_message(reply, text.c_str());
    }

    WebKitScriptMessageReply* reply;
    JSCContext* context;
};

void reply_now(WebKitScriptMessageReply* reply, const std::string& error) {
    webkit_script_message_reply_return_error_message(reply, error.c_str());
}

// Border (in pixels) of a frameless window that resizes it.
constexpr double kResizeBorder = 5;

std::optional<GdkWindowEdge> edge_at(WindowEntry& e, double x, double y) {
    if (gtk_window_get_decorated(e.window) || !gtk_window_get_resizable(e.window) ||
        gtk_window_is_maximized(e.window)) {
        return std::nullopt;
    }
    const double w = gtk_widget_get_allocated_width(GTK_WIDGET(e.view));
    const double h = gtk_widget_get_allocated_height(GTK_WIDGET(e.view));
    const bool left = x < kResizeBorder, right = x >= w - kResizeBorder;
    const bool top = y < kResizeBorder, bottom = y >= h - kResizeBorder;
    if (top && left) return GDK_WINDOW_EDGE_NORTH_WEST;
    if (top && right) return GDK_WINDOW_EDGE_NORTH_EAST;
    if (bottom && left) return GDK_WINDOW_EDGE_SOUTH_WEST;
    if (bottom && right) return GDK_WINDOW_EDGE_SOUTH_EAST;
    if (top) return GDK_WINDOW_EDGE_NORTH;
    if (bottom) return GDK_WINDOW_EDGE_SOUTH;
    if (left) return GDK_WINDOW_EDGE_WEST;
    if (right) return GDK_WINDOW_EDGE_EAST;
    return std::nullopt;
}

const char* cursor_name(GdkWindowEdge edge) {
    switch (edge) {
        case GDK_WINDOW_EDGE_NORTH_WEST: return "nw-resize";
        case GDK_WINDOW_EDGE_NORTH: return "n-resize";
        case GDK_WINDOW_EDGE_NORTH_EAST: return "ne-resize";
        case GDK_WINDOW_EDGE_WEST: return "w-resize";
        case GDK_WINDOW_EDGE_EAST: return "e-resize";
        case GDK_WINDOW_EDGE_SOUTH_WEST: return "sw-resize";
        case GDK_WINDOW_EDGE_SOUTH: return "s-resize";
        case GDK_WINDOW_EDGE_SOUTH_EAST: return "se-resize";
    }
    return "default";
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* e = static_cast<WindowEntry*>(data);
    if (event->type != GDK_BUTTON_PRESS) return FALSE;
    e->press_button = event->button;
    e->press_x_root = event->x_root;
    e->press_y_root = event->y_root;
    e->press_time = event->time;
    if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
    if (auto edge = edge_at(*e, event->x, event->y)) {
        gtk_window_begin_resize_drag(e->window, *edge, static_cast<int>(event->button), static_cast<int>(event->x_root),
                                     static_cast<int>(event->y_root), event->time);
        return TRUE;
    }
    return FALSE;
}

gboolean on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer data) {
    auto* e = static_cast<WindowEntry*>(data);
    auto edge = edge_at(*e, event->x, event->y);
    GdkWindow* gdk = gtk_widget_get_window(widget);
    if (!edge) {
        if (g_object_get_data(G_OBJECT(widget), "tiklon-edge-cursor")) {
            g_object_set_data(G_OBJECT(widget), "tiklon-edge-cursor", nullptr);
            if (gdk) gdk_window_set_cursor(gdk, nullptr);
        }
        return FALSE;
    }
    if (gdk) {
        GdkCursor* cursor = gdk_cursor_new_from_name(gtk_widget_get_display(widget), cursor_name(*edge));
        gdk_window_set_cursor(gdk, cursor);
        if (cursor) g_object_unref(cursor);
        g_object_set_data(G_OBJECT(widget), "tiklon-edge-cursor", GINT_TO_POINTER(1));
    }
    return TRUE;  // the page does not see the pointer on the resize border
}

}  // namespace

WebKitWebView* create_view(Host& host, WindowEntry& entry) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    const std::string script = bridge_script(entry.label());
    WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
    // Each view has its own content manager: the signal then tells which view is calling.
    const std::string signal = std::string("script-message-with-reply-received::") + kChannel;
    g_signal_connect(content, signal.c_str(),
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer data) -> gboolean {
                         auto* e = static_cast<WindowEntry*>(data);
                         e->host->on_view_message(*e, value, reply);
                         return TRUE;
                     }),
                     &entry);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel, nullptr);

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", host.web_context(),
                                              "user-content-manager", content, "is-controlled-by-automation",
                                              host.automation() ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    if (entry.config.transparent) {
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }

    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         if (event != WEBKIT_LOAD_COMMITTED) return;
                         auto* e = static_cast<WindowEntry*>(data);
                         e->host->on_page_committed(*e);
                     }),
                     &entry);
    g_signal_connect(view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                         auto* e = static_cast<WindowEntry*>(data);
                         e->host->on_page_committed(*e);  // the page is gone
                     }),
                     &entry);
    gtk_widget_add_events(GTK_WIDGET(view), GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), &entry);
    g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_motion), &entry);
    return view;
}

void Host::on_view_message(WindowEntry& entry, JSCValue* value, WebKitScriptMessageReply* reply) {
    if (!value || !jsc_value_is_object(value)) {
        reply_now(reply, "invalid command message");
        return;
    }
    Property cmd(value, "cmd");
    const std::string name = repair_utf8(js_string(cmd.value));
    if (!from_our_origin(entry.view)) {
        reply_now(reply, "Command " + name + " not allowed from this page");
        return;
    }

    CommandBody body = Json::object();
    Property bytes(value, "bytes");
    Property payload(value, "payload");
    if (bytes.defined()) {
        // Typed arrays do not survive the channel: the bridge sends raw bodies as base64.
        if (!jsc_value_is_string(bytes.value)) {
            reply_now(reply, "invalid args for command " + name + ": the body is not base64 text");
            return;
        }
        std::string text = js_string(bytes.value);
        gsize size = 0;
        guchar* data = g_base64_decode_inplace(text.data(), &size);
        body = Bytes(data, data + size);
    } else if (payload.defined()) {
        auto parsed = parse_json(js_string(payload.value));
        if (!parsed) {
            reply_now(reply, "invalid args for command " + name + ": " + parsed.error());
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

    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    auto sink = std::make_shared<PageAnswerSink>(
        post_to_ui, entry.link, entry.link->page(),
        [pending](bool success, std::string text) { pending->answer(success, text); });
    CommandCall call{name,
                     std::move(body),
                     shared_from_this(),
                     shared(entry),
                     std::make_shared<Responder>(name, std::move(sink)),
                     std::move(headers)};
    router_.route(call, true);
}

void Host::on_scheme_request(WebKitURISchemeRequest* request) {
    auto fail = [request](const char* why) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why);
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
    };
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
    const bool ours = uri && g_uri_get_host(uri) && std::strcmp(g_uri_get_host(uri), "localhost") == 0;
    std::string path = uri ? g_uri_get_path(uri) : "";
    if (uri) g_uri_unref(uri);
    if (!ours) {
        fail("no such host");
        return;
    }
    auto page = context_.assets->resolve_page(path);
    if (!page) {
        fail("no such asset");
        return;
    }

    const std::string type(content_type_for(page->key));
    const gsize size = page->bytes.size();
    auto* owned = new std::vector<std::uint8_t>(std::move(page->bytes));
    GBytes* data = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                              [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
                                              owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    g_bytes_unref(data);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    // The page reads the type from the headers, not from the response's own field.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

}  // namespace fw::gtk
