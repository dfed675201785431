// Quitting: the windows go, then the loop runs on until WebKit's child processes have ended
// (they write web storage out on the way), at most a few seconds.
#include <chrono>
#include <filesystem>
#include <fstream>

#include "framework/gtk/host.h"

namespace fw::gtk {
namespace {

// Whether the WebKit child processes are still running (they flush web storage on the way out).
bool has_child_processes() {
    std::error_code ec;
    bool readable = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream in(task.path() / "children");
        if (!in) continue;
        readable = true;
        std::string pid;
        if (in >> pid) return true;
    }
    return !readable;  // without the listing, wait the full grace period
}

}  // namespace

void Host::quit() {
    if (quitting_) return;
    quitting_ = true;
    for (const auto& w : windows_) {
        if (!w->destroyed) gtk_widget_destroy(GTK_WIDGET(w->window));
    }
    // Dropping the context ends WebKit's child processes, which write web storage out as they go.
    g_clear_object(&web_context_);
    g_clear_object(&data_manager_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    auto* until = new std::chrono::steady_clock::time_point(deadline);
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 10,
        [](gpointer data) -> gboolean {
            const auto& end = *static_cast<std::chrono::steady_clock::time_point*>(data);
            if (has_child_processes() && std::chrono::steady_clock::now() < end) return G_SOURCE_CONTINUE;
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        until, [](gpointer data) { delete static_cast<std::chrono::steady_clock::time_point*>(data); });
}

}  // namespace fw::gtk
