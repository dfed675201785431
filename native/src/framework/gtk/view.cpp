// The web view of one window: its own content manager with the bridge script and the message
// channel, and the resize border of a frameless window.
#include "framework/gtk/host.h"

namespace fw::gtk {
namespace {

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

// WebKit shows the title of the element under the pointer as the view's tooltip, and learns which
// element that is only from pointer motion. GTK hides the tooltip on a press, but the pixel a hand's
// click drifts while the button is down brought it back at once with the pressed button's title,
// and it stayed over whatever the press led to: the dialog it opened, or the canvas once the dialog
// the button was in had closed. After a press the view shows no tooltip until the page names one
// anew: WebKit sets the view's tooltip again when the pointer reaches an element with another title
// (or with none).
void hold_back_tooltip(GtkWidget* view) {
    if (!gtk_widget_get_has_tooltip(view)) return;
    gtk_widget_set_has_tooltip(view, FALSE);
    gtk_widget_trigger_tooltip_query(view);  // a tooltip on screen goes now
}

gboolean on_button_press(GtkWidget* view, GdkEventButton* event, gpointer data) {
    auto* e = static_cast<WindowEntry*>(data);
    hold_back_tooltip(view);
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
    entry.page_key = new_page_key();
    const std::string script = bridge_script(entry.label(), entry.page_key);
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
    // Drawn from the web process's backing store, without accelerated compositing: where there is
    // no GPU, compositing runs on software GL, whose start (in the web process and in ours) and
    // frames delayed the first frames by up to seconds; and the frame a page has drawn off screen
    // (WindowEntry::holder) stays with its view as it moves into the window, where a composited
    // view starts black. The pages need no GPU: no WebGL, 2D canvases drawn on the CPU.
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (entry.config.transparent) {
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }

    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         auto* e = static_cast<WindowEntry*>(data);
                         if (event == WEBKIT_LOAD_COMMITTED) e->host->on_page_committed(*e);
                         if (event == WEBKIT_LOAD_FINISHED) e->host->on_page_loaded(*e);  // failed ones too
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
    entry.view = view;
    guard_view(entry);
    return view;
}

}  // namespace fw::gtk
