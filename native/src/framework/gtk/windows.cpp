// Creating the manifest's windows and carrying out window operations on them.
#include "framework/gtk/host.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <utility>

namespace fw::gtk {
namespace {

// Tells the page when its window's size or maximised state has changed.
void notify_size(WindowEntry& e) {
    int w = 0, h = 0;
    gtk_window_get_size(e.window, &w, &h);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(e.window));
    const bool maximized = gtk_window_is_maximized(e.window);
    // Sizes are compared in device pixels, so 800x600 at scale 2 counts as 1600x1200, and a change
    // of scale alone is reported too. Allocations that change nothing stop here. A change of the
    // maximised state alone passes, though the event carries just the size.
    if (w * scale == e.last_width && h * scale == e.last_height && maximized == e.last_maximized) return;
    e.last_width = w * scale;
    e.last_height = h * scale;
    e.last_maximized = maximized;
    e.host->emit_to(e.label(), kResizedEvent, Json{{"width", e.last_width}, {"height", e.last_height}});
}

}  // namespace

// Builds the window hidden, with its view in an off-screen holder, and leaves showing it to
// show_when_ready. The signal handlers below get the bare entry pointer, so the entry has to
// outlive the window; the reference in windows_ sees to that.
std::shared_ptr<WindowEntry> Host::create_window(const WindowConfig& config) {
    auto entry = std::make_shared<WindowEntry>();
    entry->config = config;
    // Set before create_view, whose callbacks reach the host through the entry.
    entry->host = this;
    entry->link = std::make_shared<ViewLink>(next_view_id_++);

    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    if (!window) fatal("cannot create the window " + config.label);
    entry->window = window;
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_default_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
    GdkGeometry geometry{};
    int hints = 0;
    // One given limit is enough to set the hint; the other side gets a value that does not bind. A
    // min_width of 400 alone gives a minimum of 400x0, a max_width of 400 alone a maximum of
    // 400x32767.
    if (config.min_width || config.min_height) {
        geometry.min_width = static_cast<int>(config.min_width.value_or(0));
        geometry.min_height = static_cast<int>(config.min_height.value_or(0));
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (config.max_width || config.max_height) {
        geometry.max_width = static_cast<int>(config.max_width.value_or(G_MAXSHORT));
        geometry.max_height = static_cast<int>(config.max_height.value_or(G_MAXSHORT));
        hints |= GDK_HINT_MAX_SIZE;
    }
    if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
    gtk_window_set_resizable(window, config.resizable);
    gtk_window_set_decorated(window, config.decorations);
    gtk_window_set_keep_above(window, config.always_on_top);
    gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
    gtk_window_set_focus_on_map(window, config.focus);
    gtk_window_set_deletable(window, config.closable);
    apply_window_hints(window, config);
    if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    // Takes both coordinates; one alone is ignored.
    if (config.x && config.y) gtk_window_move(window, static_cast<int>(*config.x), static_cast<int>(*config.y));
    if (config.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
        // The visual has to be chosen before the window is realized. On a screen without an RGBA
        // visual the window keeps its default one.
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window), rgba);
        gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
    }
    // Four bytes a pixel: a 32x32 icon needs at least 4096. Shorter data, or a width of 0, leaves
    // the window without an icon of its own, as the pixbuf would otherwise read past the end.
    if (context_.icon.width && context_.icon.rgba.size() >= std::size_t(context_.icon.width) * context_.icon.height * 4) {
        // The pixbuf only borrows the constant icon data.
        GdkPixbuf* icon = gdk_pixbuf_new_from_data(context_.icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                   static_cast<int>(context_.icon.width),
                                                   static_cast<int>(context_.icon.height),
                                                   static_cast<int>(context_.icon.width * 4), nullptr, nullptr);
        gtk_window_set_icon(window, icon);
        g_object_unref(icon);
    }

    entry->view = create_view(*this, *entry);
    // The size the window will have when shown: the page lays out for it in the holder.
    int width = static_cast<int>(config.width), height = static_cast<int>(config.height);
    // A configured width of 800 with a min_width of 1000 is laid out at 1000. The maximum is
    // applied last, so it wins here if the two contradict each other.
    if (hints & GDK_HINT_MIN_SIZE) {
        width = std::max(width, geometry.min_width);
        height = std::max(height, geometry.min_height);
    }
    if (hints & GDK_HINT_MAX_SIZE) {
        width = std::min(width, geometry.max_width);
        height = std::min(height, geometry.max_height);
    }
    // An offscreen window gives the view a real size and lets the page lay out and paint while
    // nothing is on the screen. As long as holder is set, the view has not yet moved into its
    // window.
    entry->holder = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(entry->holder), width, height);
    gtk_container_add(GTK_CONTAINER(entry->holder), GTK_WIDGET(entry->view));
    gtk_widget_show(GTK_WIDGET(entry->view));
    gtk_widget_show(entry->holder);

    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         // The frame's close button ends here and asks the same question as
                         // request_close. TRUE stops GTK from destroying the window; FALSE lets it
                         // go on, which leads to the "destroy" handler below.
                         auto* e = static_cast<WindowEntry*>(data);
                         // The page hears the request and closes the window itself, or keeps it.
                         if (e->host->events().window_listens(e->label(), kCloseRequestedEvent)) {
                             e->host->emit_to(e->label(), kCloseRequestedEvent, nullptr);
                             return TRUE;
                         }
                         return FALSE;
                     }),
                     entry.get());
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* e = static_cast<WindowEntry*>(data);
                         e->host->on_window_destroyed(*e);
                     }),
                     entry.get());
    // Size from the allocation GTK has just made; the state once GTK has taken it in.
    g_signal_connect_data(window, "size-allocate", G_CALLBACK(+[](WindowEntry* e, GdkRectangle*) { notify_size(*e); }),
                          entry.get(), nullptr, static_cast<GConnectFlags>(G_CONNECT_AFTER | G_CONNECT_SWAPPED));
    // Drawn once visible: the window's frame is on the screen (its pixels go to the server ahead of
    // anything the listeners then ask for).
    gtk_widget_add_events(GTK_WIDGET(window), GDK_VISIBILITY_NOTIFY_MASK);
    g_signal_connect_swapped(window, "visibility-notify-event",
                             G_CALLBACK(+[](WindowEntry* e, GdkEventVisibility* event) -> gboolean {
                                 // A partly covered window counts as visible; one wholly covered
                                 // does not, and its shown event waits until some of it can be
                                 // seen.
                                 e->visible_on_screen = event->state != GDK_VISIBILITY_FULLY_OBSCURED;
                                 return FALSE;
                             }),
                             entry.get());
    // Other backends say nothing of visibility: there, mapped is visible.
    if (!GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)))) {
        g_signal_connect_swapped(window, "map-event", G_CALLBACK(+[](WindowEntry* e, GdkEvent*) -> gboolean {
                                     e->visible_on_screen = true;
                                     return FALSE;
                                 }),
                                 entry.get());
    }
    g_signal_connect_swapped(window, "unmap-event", G_CALLBACK(+[](WindowEntry* e, GdkEvent*) -> gboolean {
                                 // Cleared so that the next show waits for the window to be seen
                                 // again instead of relying on the state from before it was
                                 // hidden.
                                 e->visible_on_screen = false;
                                 return FALSE;
                             }),
                             entry.get());
    g_signal_connect_data(window, "draw", G_CALLBACK(+[](WindowEntry* e, cairo_t*) -> gboolean {
                              // Connected after the default handler, so the window's content is
                              // already drawn when the event is announced. shown_pending limits
                              // this to one announcement for a show, however many draws follow.
                              if (e->shown_pending && e->visible_on_screen) e->host->announce_shown(*e);
                              return FALSE;
                          }),
                          entry.get(), nullptr, static_cast<GConnectFlags>(G_CONNECT_AFTER | G_CONNECT_SWAPPED));
    g_signal_connect_swapped(window, "window-state-event", G_CALLBACK(+[](WindowEntry* e, GdkEvent*) -> gboolean {
                                 // Posted, so that the state is read after this event has been
                                 // handled. The window or the host may be gone by then: the task
                                 // holds a weak host and a label, and looks the entry up again.
                                 post_to_ui([host = e->host->weak_from_this(), label = e->label()] {
                                     auto h = host.lock();
                                     if (auto found = h ? h->entry_by_label(label) : nullptr) notify_size(*found);
                                 });
                                 return FALSE;
                             }),
                             entry.get());

    if (config.maximized) gtk_window_maximize(window);
    if (config.fullscreen) gtk_window_fullscreen(window);

    // "index.html" becomes "/index.html", and an empty url becomes "/", before the origin goes in
    // front.
    const std::string path = config.url.starts_with("/") ? config.url : "/" + config.url;
    webkit_web_view_load_uri(entry->view, (std::string(kOrigin) + path).c_str());
    // Has to come before show_when_ready, which finds the owning pointer through windows_; for an
    // entry not yet listed its deadline would hold an empty pointer and never show the window.
    windows_.push_back(entry);
    if (config.visible) show_when_ready(*entry);
    return entry;
}

// Destroyed entries are passed over, so a label used again finds the live window. Null when there
// is none.
std::shared_ptr<WindowEntry> Host::entry_by_label(std::string_view label) const {
    for (const auto& w : windows_) {
        if (!w->destroyed && w->label() == label) return w;
    }
    return nullptr;
}

// Turns a reference back into the owning pointer by comparing addresses. Unlike entry_by_label it
// also finds destroyed entries.
std::shared_ptr<WindowEntry> Host::shared(const WindowEntry& entry) const {
    for (const auto& w : windows_) {
        if (w.get() == &entry) return w;
    }
    return nullptr;
}

// IsMaximized is the one operation that fills in its reply. The others return a default reply once
// the request is made, which does not mean that the window manager has carried it out.
Result<WindowOpReply> Host::apply(WindowEntry& entry, const WindowOp& op) {
    GtkWindow* w = entry.window;
    switch (op.kind) {
        case WindowOpKind::Show: show_when_ready(entry); break;
        case WindowOpKind::Hide:
            // Calls off a show still under way. A running deadline is left alone: it finds
            // show_pending false and does nothing.
            entry.show_pending = entry.shown_pending = entry.focus_pending = false;
            gtk_widget_hide(GTK_WIDGET(w));
            break;
        case WindowOpKind::Close: request_close(entry); break;
        case WindowOpKind::SetFocus:
            // Presenting would show the window before its page is ready to be seen.
            if (entry.show_pending) {
                // show_now picks this up and presents the window once it is shown.
                entry.focus_pending = true;
            } else {
                gtk_window_present_with_time(w, GDK_CURRENT_TIME);
            }
            break;
        case WindowOpKind::Minimize: gtk_window_iconify(w); break;
        case WindowOpKind::Maximize: gtk_window_maximize(w); break;
        case WindowOpKind::Unmaximize: gtk_window_unmaximize(w); break;
        case WindowOpKind::IsMaximized: return WindowOpReply{gtk_window_is_maximized(w) != FALSE};
        case WindowOpKind::SetTitle: gtk_window_set_title(w, op.title.c_str()); break;
        case WindowOpKind::SetDecorations: gtk_window_set_decorated(w, op.flag); break;
    }
    return WindowOpReply{};
}

// While the view is in the holder, ready means painted; once it has moved into the window, loaded
// is enough. A window already visible is not held back. Otherwise the show stays pending until the
// page reports or the deadline passes, so a page that never reports still gets its window.
void Host::show_when_ready(WindowEntry& entry) {
    const bool ready = entry.holder ? entry.page_painted : entry.page_loaded;
    if (ready || gtk_widget_get_visible(GTK_WIDGET(entry.window))) {
        show_now(entry);
        return;
    }
    entry.show_pending = true;
    // One timer at a time: a repeated show does not extend the wait.
    if (entry.show_deadline) return;
    // Weak, so the timer neither keeps the entry alive nor touches one that is gone. The destroy
    // notify frees it however the timer ends.
    auto* held = new std::weak_ptr<WindowEntry>(shared(entry));
    entry.show_deadline = g_timeout_add_full(
        G_PRIORITY_DEFAULT, kShowDeadlineMs,
        +[](gpointer data) -> gboolean {
            auto e = static_cast<std::weak_ptr<WindowEntry>*>(data)->lock();
            if (e && !e->destroyed) {
                // This source ends through its return value. With the id cleared first, show_now
                // does not remove it as well, and a later show can start a new timer.
                e->show_deadline = 0;
                if (e->show_pending) e->host->show_now(*e);
            }
            return G_SOURCE_REMOVE;
        },
        held, +[](gpointer data) { delete static_cast<std::weak_ptr<WindowEntry>*>(data); });
}

void Host::show_now(WindowEntry& entry) {
    // Read before the next line clears it.
    const bool focus = entry.focus_pending;
    entry.show_pending = entry.focus_pending = false;
    if (entry.show_deadline) {
        g_source_remove(entry.show_deadline);
        entry.show_deadline = 0;
    }
    if (entry.holder) move_view_into_window(entry);
    // Asked before the show below. A window already on the screen may get no new draw, so it is
    // announced at once; otherwise the "draw" handler does it.
    const bool on_screen = gtk_widget_get_mapped(GTK_WIDGET(entry.window)) && entry.visible_on_screen;
    gtk_widget_show(GTK_WIDGET(entry.window));
    if (focus) gtk_window_present_with_time(entry.window, GDK_CURRENT_TIME);
    entry.shown_pending = true;
    if (on_screen) announce_shown(entry);
}

void Host::announce_shown(WindowEntry& entry) {
    entry.shown_pending = false;
    // Posted, so listeners do not run inside the draw handler that may have called this.
    post_to_ui([host = weak_from_this(), label = entry.label()] {
        if (auto h = host.lock()) h->emit_to(label, kShownEvent, Json{{"label", label}});
    });
}

void Host::move_view_into_window(WindowEntry& entry) {
    // Drawn without accelerated compositing (view.cpp), the page's last frame stays with the view
    // as it moves: the window's first frame on screen shows it.
    GtkWidget* view = GTK_WIDGET(entry.view);
    // Removing the view drops the holder's reference; without this one the view could be destroyed
    // before the window takes it.
    g_object_ref(view);
    gtk_container_remove(GTK_CONTAINER(entry.holder), view);
    gtk_container_add(GTK_CONTAINER(entry.window), view);
    g_object_unref(view);
    // The view has left the holder by now, so destroying the holder does not take it along.
    gtk_widget_destroy(std::exchange(entry.holder, nullptr));
}

void Host::on_page_loaded(WindowEntry& entry) {
    entry.page_loaded = true;
    // With a holder, loading is not enough: the window waits for the painted notice or the
    // deadline.
    if (entry.show_pending && !entry.holder) show_now(entry);
}

void Host::on_page_painted(WindowEntry& entry) {
    // Acts once for each page; on_page_committed resets the flag.
    if (entry.page_painted) return;
    entry.page_painted = true;
    if (entry.show_pending) show_now(entry);
}

void Host::on_page_drawn(WindowEntry& entry) {
    if (entry.page_drawn) return;
    entry.page_drawn = true;
    emit_to(entry.label(), kDrawnEvent, Json{{"label", entry.label()}});
}

// Close asked for by a command. A page that listens for the request decides itself; without a
// listener the window is destroyed at once.
void Host::request_close(WindowEntry& entry) {
    if (entry.destroyed) return;
    if (events_.window_listens(entry.label(), kCloseRequestedEvent)) {
        emit_to(entry.label(), kCloseRequestedEvent, nullptr);
        return;
    }
    destroy_window(entry);
}

void Host::destroy_window(WindowEntry& entry) {
    if (entry.destroyed) return;
    gtk_widget_destroy(GTK_WIDGET(entry.window));  // "destroy" reaches on_window_destroyed
}

void Host::on_window_destroyed(WindowEntry& entry) {
    // Every way of destroying the window arrives here, and "destroy" can be emitted more than
    // once; the flag lets the cleanup run a single time.
    if (entry.destroyed) return;
    entry.destroyed = true;
    // Removing the source also frees the weak pointer it holds.
    if (entry.show_deadline) g_source_remove(entry.show_deadline);
    entry.show_deadline = 0;
    // A window never shown: its view, still in the holder, goes with it.
    if (entry.holder) gtk_widget_destroy(std::exchange(entry.holder, nullptr));
    entry.link->close();
    events_.forget_view(entry.link->id());
    bool any_left = false;
    // This entry is already marked destroyed and does not count. When quit itself destroys the
    // windows, the last one calls it again, and quitting_ makes that call return.
    for (const auto& w : windows_) any_left = any_left || !w->destroyed;
    if (!any_left) quit();
}

// Runs when a new document replaces the old one and when the web process ends. The flags start
// over so the next page reports for itself, and the old page's listeners are dropped, so a close
// request is not left waiting for a page that is gone.
void Host::on_page_committed(WindowEntry& entry) {
    entry.page_loaded = entry.page_painted = entry.page_drawn = false;
    entry.link->next_page();
    events_.forget_view(entry.link->id());
}

}  // namespace fw::gtk
