// The host's life: set-up (second start, GTK, the web context), the loop, the windows and the
// setup hook at its start, and the window operations that reach it from other threads.
#include "framework/gtk/host.h"

#include <glib-unix.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "framework/utf8.h"

namespace fw {

namespace gtk {
namespace {

using Job = std::function<void()>;

gboolean run_job(gpointer data) {
    (*static_cast<Job*>(data))();
    // One run per job: removing the source makes GLib call drop_job, which frees it.
    return G_SOURCE_REMOVE;
}

// As the source's destroy notify this also frees a job whose source is removed before it ran.
void drop_job(gpointer data) { delete static_cast<Job*>(data); }

// The program path first, as the process was started.
std::vector<std::string> own_arguments() {
    // The kernel ends each argument with a NUL. "app\0-x\0" gives "app" (end 3, next start 4) and
    // "-x" (end 6, next start 7, the size, so the loop stops). An empty argument between two
    // others is kept as an empty string.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < all.size()) {
        const auto end = all.find('\0', start);
        args.push_back(all.substr(start, end - start));
        // Without a closing NUL the last piece has just taken the rest of the text.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return args;
}

// Empty when it cannot be read or is not valid text.
std::string own_working_directory() {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec).string();
    if (ec || !is_utf8(cwd)) return {};
    return cwd;
}

}  // namespace

void fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    // _Exit runs no exit handlers and flushes no stdio buffers, so the message is flushed by hand.
    std::fflush(stderr);
    std::_Exit(101);
}

void post_to_ui(std::function<void()> job) {
    // GLib lets any thread add a source to the default main context. The priority is raised from
    // the usual idle one, so that redraws and other busy sources do not hold jobs back; jobs of
    // equal priority run in the order they were posted.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new Job(std::move(job)), drop_job);
}

// The router reads the handler through parts_, the member, since the parameter is already moved
// from; this relies on parts_ being declared before router_. The queue gets two callbacks: one
// applies an operation to its window, the other posts a drain to the UI thread.
Host::Host(Context context, std::unique_ptr<Builder::Parts> parts)
    : context_(std::move(context)),
      parts_(std::move(parts)),
      router_(context_.capability, parts_->handler),
      queue_(
          [this](const WindowRef& window, const WindowOp& op) -> Result<WindowOpReply> {
              auto entry = std::dynamic_pointer_cast<WindowEntry>(window);
              // A caller may keep its reference after the window has closed, so this is checked
              // when the operation runs, not only when it is sent.
              if (!entry || entry->destroyed) return make_error("the window is gone");
              return apply(*entry, op);
          },
          [this] { post_to_ui([this] { queue_.drain(); }); }) {}

Host::~Host() = default;

// Needs a shared_ptr to own the host already, because weak_from_this() yields nothing usable
// inside the constructor. The steps are ordered: GTK must be up before its settings and the web
// context are touched.
Result<void> Host::prepare() {
    if (context_.windows.empty()) return make_error("the context declares no window");
    if (!context_.assets) return make_error("the context has no asset table");

    // A second start hands over and ends before anything of GTK exists.
    if (auto* plugin = parts_->find_plugin<SingleInstancePlugin>()) {
        auto dir = single_instance::runtime_dir();
        if (!dir) {
            // Failing to set up single instance does not stop the program; it starts as an
            // ordinary, separate instance.
            std::fprintf(stderr, "single instance disabled: %s\n", dir.error().c_str());
        } else {
            auto callback = plugin->callback;
            std::weak_ptr<Host> self = weak_from_this();
            auto claim = single_instance::claim(
                *dir, context_.identity.identifier, {own_working_directory(), own_arguments()},
                [self, callback](single_instance::Message message) {
                    // The message is passed on to the UI thread, where the plugin's callback runs;
                    // `mutable` lets the job move the arguments out of it.
                    post_to_ui([self, callback, message = std::move(message)]() mutable {
                        auto host = self.lock();
                        if (host && callback) callback(host, std::move(message.args), std::move(message.cwd));
                    });
                });
            if (!claim) {
                std::fprintf(stderr, "single instance disabled: %s\n", claim.error().c_str());
            } else if (claim->role == single_instance::Role::Handed) {
                // The running instance has taken the message, so this process ends with success,
                // its buffers flushed first as _Exit does not do it.
                std::fflush(nullptr);
                std::_Exit(0);
            } else {
                listener_ = std::move(claim->listener);
            }
        }
    }

    // Unlike gtk_init, the check variant returns when there is no display, so build() can report
    // it as an error.
    if (!gtk_init_check(nullptr, nullptr)) return make_error("cannot open the display");
    // Classic scrollbars in the pages: an overlay one takes no room and fades out, and the pages ask for
    // scrollbars that stay visible (and style them themselves).
    g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);

    auto data_dir = app_data_dir();
    if (!data_dir) return std::move(data_dir).take_error();
    // Explicit folders: web storage must be found again on the next start.
    const auto webview_dir = *data_dir / "webview";
    data_manager_ = webkit_website_data_manager_new("base-data-directory", (webview_dir / "data").c_str(),
                                                    "base-cache-directory", (webview_dir / "cache").c_str(), nullptr);
    web_context_ = webkit_web_context_new_with_website_data_manager(data_manager_);
    // The model that caches least: the pages come from this process through the scheme handler.
    webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    // The handler gets a bare pointer to the host, so the host has to outlive the web context's
    // requests. The scheme is copied to a std::string because a string_view promises no closing
    // NUL.
    webkit_web_context_register_uri_scheme(
        web_context_, std::string(kScheme).c_str(),
        [](WebKitURISchemeRequest* request, gpointer self) { static_cast<Host*>(self)->on_scheme_request(request); },
        this, nullptr);
    auto* security = webkit_web_context_get_security_manager(web_context_);
    // WebKit knows nothing of a custom scheme: these two calls make its pages count as a secure
    // origin and let requests to it go through CORS.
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
                                              // The driver is given the first live window's view
                                              // instead of a new one; with none left it gets null.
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
    // A plugin's commands exist in the router only if the builder was given that plugin.
    if (parts_->find_plugin<DialogPlugin>()) add_dialog_commands(*this, router_);
    if (parts_->find_plugin<FsPlugin>()) add_fs_commands(*this, router_);
}

void Host::run() {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        // GLib calls this from the main loop, not inside the signal handler, so quit() is free to
        // use GTK. The source stays, and a repeated signal is heard too.
        g_unix_signal_add(sig, [](gpointer self) -> gboolean {
            static_cast<Host*>(self)->quit();
            return G_SOURCE_CONTINUE;
        }, this);
    }
    // Posted before the loop starts, so windows are created and the setup hook runs with the loop
    // already going.
    post_to_ui([this] { start(); });
    gtk_main();

    queue_.shut_down();
    if (listener_) listener_->stop();
    // Pending stdio output would be lost in _Exit.
    std::fflush(nullptr);
    // Static destructors could race the runtime's workers; nothing is left to save.
    std::_Exit(0);
}

// The windows come first so that the setup hook can find them by label.
void Host::start() {
    for (const auto& config : context_.windows) {
        if (!config.create) continue;
        create_window(config);
    }
    if (parts_->setup) {
        auto done = parts_->setup(shared_from_this());
        // build() returned long ago and run() never does, so no caller is left to take this error;
        // the process ends instead.
        if (!done) fatal("the setup hook failed: " + done.error());
    }
}

WindowRef Host::find_window(std::string_view label) { return entry_by_label(label); }

Result<WindowOpReply> Host::send_window_op(const WindowRef& window, WindowOp op) {
    // Covers a find_window that found nothing; a window destroyed later is caught when the queue
    // applies the operation.
    if (!window) return make_error("the window is gone");
    return queue_.send(window, std::move(op));
}

namespace {

// Holds the owning reference to the host, which keeps the weak references in posted jobs valid
// while the loop runs.
class GtkApp final : public App {
public:
    explicit GtkApp(std::shared_ptr<Host> host) : host_(std::move(host)) {}
    [[noreturn]] void run() override { host_->run(); }

private:
    std::shared_ptr<Host> host_;
};

}  // namespace
}  // namespace gtk

Result<std::unique_ptr<App>> Builder::build(Context context) {
    auto host = std::make_shared<gtk::Host>(std::move(context), std::move(parts_));
    // The old parts now belong to the host; fresh ones keep the builder's pointer from being null.
    parts_ = std::make_unique<Parts>();
    // On failure the only reference to the host goes with this return, and the host is destroyed.
    if (auto prepared = host->prepare(); !prepared) return std::move(prepared).take_error();
    return std::unique_ptr<App>(std::make_unique<gtk::GtkApp>(std::move(host)));
}

}  // namespace fw
