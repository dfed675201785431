// The framework's own commands that the pages use: window, event, save dialog and file write.
#include <filesystem>

#include "framework/gtk/host.h"
#include "framework/runtime.h"

namespace fw::gtk {
namespace {

// Looks up one named argument in a JSON body. A raw byte body, a body that is not an object, a
// missing key and an explicit null all give a null pointer, so callers treat them alike as "not
// given". The pointer leads into the call's own body and must not be used after the call is moved
// or gone.
const Json* argument(const CommandCall& call, const char* key) {
    const auto* body = std::get_if<Json>(&call.body);
    if (!body || !body->is_object()) return nullptr;
    auto it = body->find(key);
    return it == body->end() || it->is_null() ? nullptr : &*it;
}

// A window command: finds its window and answers what `act` returns (null for no value).
void window_command(Host& host, CommandCall& call, const std::function<Json(WindowEntry&)>& act) {
    // The shared pointer keeps the entry alive while `act` runs, even when `act` destroys the
    // window.
    auto entry = target_window(host, call);
    if (!entry) {
        call.responder->reject("window not found");
        return;
    }
    call.responder->resolve(act(*entry));
}

// Whether `button` of the pointer is down now (asked of the display server, not of GTK's last event).
bool button_held(GtkWindow* window, guint button) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    // A window that is not realized has no GdkWindow, and a display may have no pointer; both
    // cases run down to the check below and count as "not held".
    GdkSeat* seat = gdk ? gdk_display_get_default_seat(gdk_window_get_display(gdk)) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer || button < 1 || button > 5) return false;
    GdkModifierType mask{};
    gdk_window_get_device_position(gdk, pointer, nullptr, nullptr, &mask);
    // The button masks are consecutive bits, so button 1 shifts by 0 and button 3 by 2, giving
    // GDK_BUTTON3_MASK. GDK has masks for five buttons, hence the range check above.
    return (mask & (GDK_BUTTON1_MASK << (button - 1))) != 0;
}

}  // namespace

// A string "label" argument decides the window, so a page can act on a window other than its own.
// Without one, or with a label that is not a string, the calling window is meant. An unknown label
// does not fall back to the caller.
std::shared_ptr<WindowEntry> target_window(Host& host, const CommandCall& call) {
    if (const Json* label = argument(call, "label"); label && label->is_string()) {
        return host.entry_by_label(label->get<std::string>());
    }
    return std::dynamic_pointer_cast<WindowEntry>(call.window);
}

// Registers the window commands under the "plugin:window|" prefix. The handlers keep a reference
// to the host, so the host must outlive their registration in the router.
void add_window_commands(Host& host, CommandRouter& router) {
    auto add = [&](const char* command, std::function<Json(WindowEntry&)> act) {
        router.add(std::string("plugin:window|") + command,
                   [&host, act = std::move(act)](CommandCall& call) { window_command(host, call, act); });
    };
    // The comparison turns GTK's integer gboolean into a real bool, so the page receives true or
    // false and not 1 or 0.
    add("is_maximized", [](WindowEntry& e) -> Json { return gtk_window_is_maximized(e.window) != FALSE; });
    add("maximize", [](WindowEntry& e) -> Json {
        gtk_window_maximize(e.window);
        return nullptr;
    });
    add("unmaximize", [](WindowEntry& e) -> Json {
        gtk_window_unmaximize(e.window);
        return nullptr;
    });
    add("toggle_maximize", [](WindowEntry& e) -> Json {
        if (gtk_window_is_maximized(e.window)) gtk_window_unmaximize(e.window);
        else gtk_window_maximize(e.window);
        return nullptr;
    });
    add("minimize", [](WindowEntry& e) -> Json {
        gtk_window_iconify(e.window);
        return nullptr;
    });
    add("close", [&host](WindowEntry& e) -> Json {
        host.request_close(e);
        return nullptr;
    });
    add("destroy", [&host](WindowEntry& e) -> Json {
        host.destroy_window(e);
        return nullptr;
    });
    add("start_dragging", [](WindowEntry& e) -> Json {
        // The press that made the page ask is the last one the view saw. Once its button is up (a busy
        // page asks late), a move would leave the window manager holding the pointer until the next
        // press, which it would then take: the second click of a double click on the bar, say.
        if (e.press_button && button_held(e.window, e.press_button)) {
            // GTK wants the button, root coordinates and time of the press that began the drag, so
            // the values stored in the entry are passed and not the pointer's present position.
            gtk_window_begin_move_drag(e.window, static_cast<int>(e.press_button), static_cast<int>(e.press_x_root),
                                       static_cast<int>(e.press_y_root), e.press_time);
        }
        return nullptr;
    });
}

void add_event_commands(Host& host, CommandRouter& router) {
    router.add("plugin:event|listen", [&host](CommandCall& call) {
        // Listening is tied to the calling window and ignores any "label" argument: the listener
        // belongs to the view whose page holds the handler.
        auto entry = std::dynamic_pointer_cast<WindowEntry>(call.window);
        const Json* event = argument(call, "event");
        const Json* handler = argument(call, "handler");
        const Json* target = argument(call, "target");
        if (!entry) {
            call.responder->reject("window not found");
            return;
        }
        if (!event || !event->is_string() || !valid_event_name(event->get<std::string>())) {
            call.responder->reject("invalid event name: only letters, digits, -, /, : and _ are allowed");
            return;
        }
        // The target is optional, and null counts as absent, but a target of another type is
        // refused rather than ignored. A handler such as 3.0 is a floating-point number in JSON
        // and is refused too.
        if (!handler || !handler->is_number_integer() || (target && !target->is_string())) {
            call.responder->reject("invalid args for command plugin:event|listen: expected a handler number");
            return;
        }
        std::optional<std::string> narrowed;
        if (target) narrowed = target->get<std::string>();
        // The view's id and its present page generation are stored with the handler, so a delivery
        // can be matched to the page that registered it. The returned id is what the page later
        // sends as "eventId".
        const auto id = host.events().listen_page(entry->link->id(), entry->link->page(), entry->label(),
                                                  event->get<std::string>(), std::move(narrowed),
                                                  handler->get<std::int64_t>());
        call.responder->resolve(id);
    });
    router.add("plugin:event|unlisten", [&host](CommandCall& call) {
        auto entry = std::dynamic_pointer_cast<WindowEntry>(call.window);
        const Json* id = argument(call, "eventId");
        // A missing, negative or fractional id removes nothing, and neither does an id of another
        // view. The answer is null in each case, so unlistening twice does no harm.
        if (entry && id && id->is_number_unsigned()) host.events().unlisten_page(entry->link->id(), id->get<std::uint64_t>());
        call.responder->resolve(nullptr);
    });
}

void add_dialog_commands(Host& host, CommandRouter& router) {
    router.add("plugin:dialog|save", [&host](CommandCall& call) {
        auto options = read_save_options(call);
        if (!options) {
            call.responder->reject(options.error());
            return;
        }
        auto entry = std::dynamic_pointer_cast<WindowEntry>(call.window);
        // A window that is already destroyed cannot be the parent; the dialog then opens without
        // one.
        GtkWindow* parent = entry && !entry->destroyed ? entry->window : nullptr;
        GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
            options->title ? options->title->c_str() : "Save File", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save",
            "_Cancel");
        auto* chooser = GTK_FILE_CHOOSER(dialog);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
        // The question has to be asked here, because write_file_in_scope replaces an existing file
        // without asking.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        // The folder is set only for an absolute path whose parent exists, the name in either
        // case: "/home/u/a.png" with an existing "/home/u" opens there with "a.png", while
        // "out/a.png" only proposes "a.png".
        if (options->default_path) {
            const std::filesystem::path proposed(*options->default_path);
            std::error_code ec;
            if (proposed.is_absolute() && std::filesystem::is_directory(proposed.parent_path(), ec)) {
                gtk_file_chooser_set_current_folder(chooser, proposed.parent_path().c_str());
            }
            gtk_file_chooser_set_current_name(chooser, proposed.filename().c_str());
        }
        for (const auto& f : options->filters) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, f.name.c_str());
            // Extensions are expected without their dot: "png" becomes the pattern "*.png".
            for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
            gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
        }

        // Answered from the dialog's response, never from a nested loop.
        struct Pending {
            // A plain pointer, so the host must still exist when the user answers the dialog.
            Host* host;
            std::shared_ptr<Responder> responder;
        };
        // The handler's data is freed by the closure's destroy function when the signal is
        // disconnected, at the latest when the dialog is finalized, so the handler does not delete
        // it.
        g_signal_connect_data(
            dialog, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                auto* pending = static_cast<Pending*>(data);
                if (response == GTK_RESPONSE_ACCEPT) {
                    gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d));
                    if (file) {
                        // The path enters the scope before the page learns of it, so a write_file
                        // sent right after the answer already finds it allowed.
                        pending->host->fs_scope().allow(file);
                        pending->responder->resolve(std::string(file));
                        g_free(file);
                    } else {
                        pending->responder->resolve(nullptr);
                    }
                } else {
                    // Cancelling or closing the dialog is an ordinary answer of null, not a
                    // rejection.
                    pending->responder->resolve(nullptr);
                }
                // Releases the reference from gtk_file_chooser_native_new, which kept the dialog
                // alive until now; `pending` must not be used after this.
                g_object_unref(d);
            }),
            new Pending{&host, call.responder},
            [](gpointer data, GClosure*) { delete static_cast<Pending*>(data); }, static_cast<GConnectFlags>(0));
        // Returns at once; the command stays unanswered until the response handler runs.
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    });
}

void add_fs_commands(Host& host, CommandRouter& router) {
    router.add("plugin:fs|write_file", [&host](CommandCall& call) {
        // Large files are written off the UI thread.
        auto moved = std::make_shared<CommandCall>(std::move(call));
        rt::spawn_blocking([&host, moved] { write_file_command(*moved, host.fs_scope()); });
    });
}

}  // namespace fw::gtk
