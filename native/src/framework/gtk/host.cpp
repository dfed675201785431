#include "framework/gtk/host.h"

#include <glib-unix.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "framework/json.h"

namespace fw {

namespace gtk {
namespace {

using Job = std::function<void()>;

gboolean run_job(gpointer data) {
    (*static_cast<Job*>(data))();
    return G_SOURCE_REMOVE;
}

void drop_job(gpointer data) { delete static_cast<Job*>(data); }

[[noreturn]] void fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(101);
}

// The program path first, as the process was started.
std::vector<std::string> own_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < all.size()) {
        const auto end = all.find('\0', start);
        args.push_back(all.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return args;
}

// Empty when it cannot be read or is not valid text.
std::string own_working_directory() {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec).string();
    if (ec || repair_utf8(cwd) != cwd) return {};
    return cwd;
}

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

// Tells the page when its window's size or maximised state has changed.
void notify_size(WindowEntry& e) {
    int w = 0, h = 0;
    gtk_window_get_size(e.window, &w, &h);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(e.window));
    const bool maximized = gtk_window_is_maximized(e.window);
    if (w * scale == e.last_width && h * scale == e.last_height && maximized == e.last_maximized) return;
    e.last_width = w * scale;
    e.last_height = h * scale;
    e.last_maximized = maximized;
    e.host->emit_to(e.label(), kResizedEvent, Json{{"width", e.last_width}, {"height", e.last_height}});
}

}  // namespace

void post_to_ui(std::function<void()> job) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new Job(std::move(job)), drop_job);
}

Host::Host(Context context, std::unique_ptr<Builder::Parts> parts)
    : context_(std::move(context)),
      parts_(std::move(parts)),
      router_(context_.capability, parts_->handler),
      queue_(
          [this](const WindowRef& window, const WindowOp& op) -> Result<WindowOpReply> {
              auto entry = std::dynamic_pointer_cast<WindowEntry>(window);
              if (!entry || entry->destroyed) return make_error("the window is gone");
              return apply(*entry, op);
          },
          [this] { post_to_ui([this] { queue_.drain(); }); }) {}

Host::~Host() = default;

Result<void> Host::prepare() {
    if (context_.windows.empty()) return make_error("the context declares no window");
    if (!context_.assets) return make_error("the context has no asset table");

    // A second start hands over and ends before anything of GTK exists.
    if (auto* plugin = parts_->find_plugin<SingleInstancePlugin>()) {
        auto dir = single_instance::runtime_dir();
        if (!dir) {
            std::fprintf(stderr, "single instance disabled: %s\n", dir.error().c_str());
        } else {
            auto callback = plugin->callback;
            std::weak_ptr<Host> self = weak_from_this();
            auto claim = single_instance::claim(
                *dir, context_.identity.identifier, {own_working_directory(), own_arguments()},
                [self, callback](single_instance::Message message) {
                    post_to_ui([self, callback, message = std::move(message)]() mutable {
                        auto host = self.lock();
                        if (host && callback) callback(host, std::move(message.args), std::move(message.cwd));
                    });
                });
            if (!claim) {
                std::fprintf(stderr, "single instance disabled: %s\n", claim.error().c_str());
            } else if (claim->role == single_instance::Role::Handed) {
                std::fflush(nullptr);
                std::_Exit(0);
            } else {
                listener_ = std::move(claim->listener);
            }
        }
    }

    if (!gtk_init_check(nullptr, nullptr)) return make_error("cannot open the display");

    auto data_dir = app_data_dir();
    if (!data_dir) return std::move(data_dir).take_error();
    // Explicit folders: web storage must be found again on the next start.
    const auto webview_dir = *data_dir / "webview";
    data_manager_ = webkit_website_data_manager_new("base-data-directory", (webview_dir / "data").c_str(),
                                                    "base-cache-directory", (webview_dir / "cache").c_str(), nullptr);
    web_context_ = webkit_web_context_new_with_website_data_manager(data_manager_);
    webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    webkit_web_context_register_uri_scheme(
        web_context_, std::string(kScheme).c_str(),
        [](WebKitURISchemeRequest* request, gpointer self) { static_cast<Host*>(self)->on_scheme_request(request); },
        this, nullptr);
    auto* security = webkit_web_context_get_security_manager(web_context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kScheme).c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kScheme).c_str());

#ifdef TIKLON_ALLOW_AUTOMATION
    // Test builds only: WebKitWebDriver starts the program with its inspector address set.
    webkit_web_context_set_automation_allowed(web_context_, TRUE);
    automation_ = g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
    g_signal_connect(web_context_, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                         auto* host = static_cast<Host*>(self);
                         auto* info = webkit_application_info_new();
                         webkit_application_info_set_name(info, host->context().identity.product_name.c_str());
                         const auto& v = host->context().package.version;
                         webkit_application_info_set_version(info, v.major, v.minor, v.patch);
                         webkit_automation_session_set_application_info(session, info);
                         webkit_application_info_unref(info);
                         g_signal_connect(session, "create-web-view",
                                          G_CALLBACK(+[](WebKitAutomationSession*, gpointer h) -> WebKitWebView* {
                                              for (const auto& w : static_cast<Host*>(h)->windows()) {
                                                  if (!w->destroyed) return w->view;
                                              }
                                              return nullptr;
                                          }),
                                          self);
                     }),
                     this);
#endif

    register_commands();
    return ok();
}

void Host::register_commands() {
    add_window_commands(*this, router_);
    add_event_commands(*this, router_);
    if (parts_->find_plugin<DialogPlugin>()) add_dialog_commands(*this, router_);
    if (parts_->find_plugin<FsPlugin>()) add_fs_commands(*this, router_);
}

void Host::run() {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(sig, [](gpointer self) -> gboolean {
            static_cast<Host*>(self)->quit();
            return G_SOURCE_CONTINUE;
        }, this);
    }
    post_to_ui([this] { start(); });
    gtk_main();

    queue_.shut_down();
    if (listener_) listener_->stop();
    std::fflush(nullptr);
    // Static destructors could race the runtime's workers; nothing is left to save.
    std::_Exit(0);
}

void Host::start() {
    for (const auto& config : context_.windows) {
        if (!config.create) continue;
        windows_.push_back(create_window(config));
    }
    if (parts_->setup) {
        auto done = parts_->setup(shared_from_this());
        if (!done) fatal("the setup hook failed: " + done.error());
    }
}

std::shared_ptr<WindowEntry> Host::create_window(const WindowConfig& config) {
    auto entry = std::make_shared<WindowEntry>();
    entry->config = config;
    entry->host = this;
    entry->link = std::make_shared<ViewLink>(next_view_id_++);

    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    if (!window) fatal("cannot create the window " + config.label);
    entry->window = window;
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_default_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
    GdkGeometry geometry{};
    int hints = 0;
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
    if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (config.x && config.y) gtk_window_move(window, static_cast<int>(*config.x), static_cast<int>(*config.y));
    if (config.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window), rgba);
        gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
    }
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
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(entry->view));
    gtk_widget_show(GTK_WIDGET(entry->view));

    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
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
    g_signal_connect_swapped(window, "window-state-event", G_CALLBACK(+[](WindowEntry* e, GdkEvent*) -> gboolean {
                                 post_to_ui([host = e->host->weak_from_this(), label = e->label()] {
                                     auto h = host.lock();
                                     if (auto found = h ? h->entry_by_label(label) : nullptr) notify_size(*found);
                                 });
                                 return FALSE;
                             }),
                             entry.get());

    if (config.maximized) gtk_window_maximize(window);
    if (config.fullscreen) gtk_window_fullscreen(window);

    const std::string path = config.url.starts_with("/") ? config.url : "/" + config.url;
    webkit_web_view_load_uri(entry->view, (std::string(kOrigin) + path).c_str());
    if (config.visible) gtk_widget_show(GTK_WIDGET(window));
    return entry;
}

std::shared_ptr<WindowEntry> Host::entry_by_label(std::string_view label) const {
    for (const auto& w : windows_) {
        if (!w->destroyed && w->label() == label) return w;
    }
    return nullptr;
}

std::shared_ptr<WindowEntry> Host::shared(const WindowEntry& entry) const {
    for (const auto& w : windows_) {
        if (w.get() == &entry) return w;
    }
    return nullptr;
}

WindowRef Host::find_window(std::string_view label) { return entry_by_label(label); }

Result<WindowOpReply> Host::send_window_op(const WindowRef& window, WindowOp op) {
    if (!window) return make_error("the window is gone");
    return queue_.send(window, std::move(op));
}

Result<WindowOpReply> Host::apply(WindowEntry& entry, const WindowOp& op) {
    GtkWindow* w = entry.window;
    switch (op.kind) {
        case WindowOpKind::Show: gtk_widget_show(GTK_WIDGET(w)); break;
        case WindowOpKind::Hide: gtk_widget_hide(GTK_WIDGET(w)); break;
        case WindowOpKind::Close: request_close(entry); break;
        case WindowOpKind::SetFocus: gtk_window_present_with_time(w, GDK_CURRENT_TIME); break;
        case WindowOpKind::Minimize: gtk_window_iconify(w); break;
        case WindowOpKind::Maximize: gtk_window_maximize(w); break;
        case WindowOpKind::Unmaximize: gtk_window_unmaximize(w); break;
        case WindowOpKind::IsMaximized: return WindowOpReply{gtk_window_is_maximized(w) != FALSE};
        case WindowOpKind::SetTitle: gtk_window_set_title(w, op.title.c_str()); break;
        case WindowOpKind::SetDecorations: gtk_window_set_decorated(w, op.flag); break;
    }
    return WindowOpReply{};
}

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
    if (entry.destroyed) return;
    entry.destroyed = true;
    entry.link->close();
    events_.forget_view(entry.link->id());
    bool any_left = false;
    for (const auto& w : windows_) any_left = any_left || !w->destroyed;
    if (!any_left) quit();
}

void Host::on_page_committed(WindowEntry& entry) {
    entry.link->next_page();
    events_.forget_view(entry.link->id());
}

Result<void> Host::emit(std::string_view event, const Json& payload) {
    if (!valid_event_name(event)) return make_error("invalid event name: " + repair_utf8(event));
    events_.emit_native(event, payload);
    deliver(events_.page_listeners(event, std::nullopt), event, to_json_text(payload));
    return ok();
}

void Host::emit_to(std::string_view window, std::string_view event, const Json& payload) {
    events_.emit_native(event, payload);
    deliver(events_.page_listeners(event, window), event, to_json_text(payload));
}

void Host::deliver(const std::vector<PageDelivery>& to, std::string_view event, const std::string& payload_json) {
    for (const auto& d : to) {
        post_to_ui([self = weak_from_this(), d, script = event_script(event, d, payload_json)] {
            auto host = self.lock();
            if (!host) return;
            for (const auto& w : host->windows_) {
                if (w->link->id() != d.view) continue;
                if (w->link->shows(d.page)) {
                    webkit_web_view_evaluate_javascript(w->view, script.c_str(), static_cast<gssize>(script.size()),
                                                        nullptr, nullptr, nullptr, nullptr, nullptr);
                }
                return;
            }
        });
    }
}

Result<std::filesystem::path> Host::app_data_dir() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || *home != '/') {
            const passwd* pw = getpwuid(geteuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || *home != '/') return make_error("cannot find the home folder");
        base = std::filesystem::path(home) / ".local" / "share";
    }
    return base / context_.identity.identifier;
}

Result<std::filesystem::path> Host::resource_dir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return make_error("cannot find the running executable: " + ec.message());
    return exe.parent_path();
}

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

namespace {

class GtkApp final : public App {
public:
    explicit GtkApp(std::shared_ptr<Host> host) : host_(std::move(host)) {}
    AppRef handle() override { return host_; }
    [[noreturn]] void run() override { host_->run(); }

private:
    std::shared_ptr<Host> host_;
};

}  // namespace
}  // namespace gtk

Result<std::unique_ptr<App>> Builder::build(Context context) {
    auto host = std::make_shared<gtk::Host>(std::move(context), std::move(parts_));
    parts_ = std::make_unique<Parts>();
    if (auto prepared = host->prepare(); !prepared) return std::move(prepared).take_error();
    return std::unique_ptr<App>(std::make_unique<gtk::GtkApp>(std::move(host)));
}

}  // namespace fw
