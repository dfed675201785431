// The GTK 3 + WebKitGTK host: windows, web views, the asset scheme, the command channel and the
// framework's own commands. Everything here runs on the UI thread unless it says otherwise.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/builder.h"
#include "framework/events.h"
#include "framework/fs_scope.h"
#include "framework/plugins.h"
#include "framework/router.h"
#include "framework/single_instance.h"
#include "framework/view_link.h"
#include "framework/window_queue.h"

namespace fw::gtk {

// The one origin the pages are served from. Web storage belongs to it: it never changes.
inline constexpr std::string_view kScheme = "tiklon";
inline constexpr std::string_view kOrigin = "tiklon://localhost";
// The script message channel of the bridge.
inline constexpr const char* kChannel = "tiklon";

class Host;

struct WindowEntry final : Window {
    const std::string& label() const override { return config.label; }

    WindowConfig config;
    Host* host = nullptr;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    std::shared_ptr<ViewLink> link;
    std::atomic<bool> destroyed{false};  // read from any thread
    // Known to the bridge script of the view's top frame alone: a call without it came from
    // elsewhere (another frame, a page not of ours) and is refused.
    std::string page_key;

    // The last pointer press in the view: a drag the page asks for starts from it.
    guint press_button = 0;
    double press_x_root = 0, press_y_root = 0;
    guint32 press_time = 0;

    // What the page last heard of its size and maximised state.
    int last_width = -1, last_height = -1;
    bool last_maximized = false;

    // Until the window is first shown, its view lies in `holder`, an off-screen window of the same
    // size, where the page draws as it would on screen; the window is first shown once the page has
    // drawn a frame there, and the view moves into it with that frame. So the window's first frame on
    // screen is its page: a window mapped before its page has drawn shows black, or in part what was
    // under it, while the web process starts and draws. (One that opens maximised or full screen
    // lays its page out again once shown.) A window shown again later (its view in place) is shown
    // once its page has loaded. A page that never gets so far still shows after kShowDeadline.
    GtkWidget* holder = nullptr;
    bool page_loaded = false;
    bool page_painted = false;  // the loaded page's first frame is drawn
    bool page_drawn = false;    // and its opening transitions have run (the notice to listeners)
    bool show_pending = false;
    // Shown: kShownEvent goes with its first frame drawn once X says it is visible (a window
    // manager maps it some time after GTK has shown it, and what GTK drew before is lost; on
    // other backends, once it is mapped).
    bool shown_pending = false;
    bool visible_on_screen = false;
    bool focus_pending = false;  // asked for focus while its showing waits
    guint show_deadline = 0;     // GLib source of the pending show, 0: none
};

inline constexpr guint kShowDeadlineMs = 5000;

// Runs a job on the UI thread later; any thread.
void post_to_ui(std::function<void()> job);

// Writes the message on standard error and ends the process with exit code 101.
[[noreturn]] void fatal(const std::string& message);

class Host final : public AppHandle, public std::enable_shared_from_this<Host> {
public:
    Host(Context context, std::unique_ptr<Builder::Parts> parts);
    ~Host() override;

    Result<void> prepare();  // build(): GTK, the web context, single instance
    [[noreturn]] void run();

    // AppHandle
    WindowRef find_window(std::string_view label) override;
    Result<WindowOpReply> send_window_op(const WindowRef& window, WindowOp op) override;
    Result<void> emit(std::string_view event, const Json& payload) override;
    std::uint64_t listen(std::string event, std::function<void(const Json& payload)> listener) override {
        return events_.listen_native(std::move(event), std::move(listener));
    }
    Result<std::filesystem::path> app_data_dir() override;
    Result<std::filesystem::path> resource_dir() override;
    ManagedStates& managed_states() override { return parts_->states; }

    // Events meant for one window's listeners (and those that hear every window); any thread.
    void emit_to(std::string_view window, std::string_view event, const Json& payload);

    // Close asked by the system, the page or the native side: the page may keep the window.
    void request_close(WindowEntry& entry);
    void destroy_window(WindowEntry& entry);
    Result<WindowOpReply> apply(WindowEntry& entry, const WindowOp& op);
    std::shared_ptr<WindowEntry> entry_by_label(std::string_view label) const;
    std::shared_ptr<WindowEntry> shared(const WindowEntry& entry) const;

    // From the views: command_channel.cpp, windows.cpp, asset_scheme.cpp.
    void on_view_message(WindowEntry& entry, JSCValue* value, WebKitScriptMessageReply* reply);
    void on_page_committed(WindowEntry& entry);
    void on_page_loaded(WindowEntry& entry);  // windows.cpp
    void on_page_painted(WindowEntry& entry);
    void on_page_drawn(WindowEntry& entry);
    // Shows the window now if its page is ready to be seen (see WindowEntry::holder), else once it
    // is (or at the deadline).
    void show_when_ready(WindowEntry& entry);
    void on_window_destroyed(WindowEntry& entry);
    void on_scheme_request(WebKitURISchemeRequest* request);

    const Context& context() const { return context_; }
    EventHub& events() { return events_; }
    FsScope& fs_scope() { return fs_scope_; }
    bool automation() const { return automation_; }
    WebKitWebContext* web_context() const { return web_context_; }
    const std::vector<std::shared_ptr<WindowEntry>>& windows() const { return windows_; }

private:
    void start();  // first thing the loop does: windows, then the setup hook
    std::shared_ptr<WindowEntry> create_window(const WindowConfig& config);  // windows.cpp
    void register_commands();
    void quit();  // shutdown.cpp
    void show_now(WindowEntry& entry);
    void move_view_into_window(WindowEntry& entry);
    void announce_shown(WindowEntry& entry);
    void deliver(const std::vector<PageDelivery>& to, std::string_view event, const std::string& payload_json);

    Context context_;
    std::unique_ptr<Builder::Parts> parts_;
    CommandRouter router_;
    EventHub events_;
    FsScope fs_scope_;
    WindowOpQueue queue_;
    std::unique_ptr<single_instance::Listener> listener_;
    WebKitWebsiteDataManager* data_manager_ = nullptr;
    WebKitWebContext* web_context_ = nullptr;
    std::vector<std::shared_ptr<WindowEntry>> windows_;
    std::uint64_t next_view_id_ = 1;
    bool automation_ = false;
    bool quitting_ = false;
};

// The bridge script for a page of the window with this label; its calls carry `page_key`.
std::string bridge_script(const std::string& label, const std::string& page_key);

// A fresh secret for a view's bridge: 128 random bits as hexadecimal text.
std::string new_page_key();

// The navigation policy, the top-level guard, the context menu and the drops of a view.
void guard_view(WindowEntry& entry);

// The desktop's side of the window settings: focus, stacking, workspaces, frame functions.
void apply_window_hints(GtkWindow* window, const WindowConfig& config);

// Builds the web view of one window: its own content manager with the bridge script and the
// message channel, the frameless drag and resize handling.
WebKitWebView* create_view(Host& host, WindowEntry& entry);

// The built-in framework and plugin commands.
void add_window_commands(Host& host, CommandRouter& router);
void add_event_commands(Host& host, CommandRouter& router);
void add_dialog_commands(Host& host, CommandRouter& router);
void add_fs_commands(Host& host, CommandRouter& router);

// The window a window command names by its `label` argument, else the calling one.
std::shared_ptr<WindowEntry> target_window(Host& host, const CommandCall& call);

}  // namespace fw::gtk
