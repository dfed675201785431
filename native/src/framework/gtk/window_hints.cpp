// The window settings that the desktop carries out: whether a window takes the focus, stays
// below the others or on every workspace, and which of its frame's buttons it offers.
#include "framework/gtk/host.h"

namespace fw::gtk {

void apply_window_hints(GtkWindow* window, const WindowConfig& config) {
    gtk_window_set_accept_focus(window, config.focusable);
    gtk_window_set_keep_below(window, config.always_on_bottom);
    if (config.visible_on_all_workspaces) gtk_window_stick(window);

    // The functions the window manager offers for it, all but those switched off; known once
    // the window has its native side.
    int off = 0;
    if (!config.maximizable) off |= GDK_FUNC_MAXIMIZE;
    if (!config.minimizable) off |= GDK_FUNC_MINIMIZE;
    if (!config.closable) off |= GDK_FUNC_CLOSE;
    if (!off) return;
    g_signal_connect(window, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer functions) {
                         if (GdkWindow* gdk = gtk_widget_get_window(widget)) {
                             gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(GDK_FUNC_ALL | GPOINTER_TO_INT(functions)));
                         }
                     }),
                     GINT_TO_POINTER(off));
}

}  // namespace fw::gtk
