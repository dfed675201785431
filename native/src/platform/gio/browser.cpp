/*
 * Opens a link or a local path in the desktop's handler for http. browser_target passes a URL
 * through and turns other text into a file URI; open_in_default_browser checks the handler first,
 * then converts the text, then launches. File URIs go to that browser too, not to the application
 * registered for the file's type.
 */
#include "platform/gio/browser.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "framework/utf8.h"

namespace tiklon::platform::gio {
namespace {

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
struct GObjectDeleter {
    void operator()(void* p) const { g_object_unref(p); }
};
using GText = std::unique_ptr<char, GFreeDeleter>;

// Relaxed: a web link with a stray "%" or space is still a link, not a file name.
bool is_url(const std::string& text) {
    if (!g_uri_is_valid(text.c_str(), G_URI_FLAGS_PARSE_RELAXED, nullptr)) return false;
    const GText scheme(g_uri_parse_scheme(text.c_str()));
    // A one-letter scheme is not taken as a URL: "c:/page.html" goes on as a file name.
    return scheme && std::string_view(scheme.get()).size() > 1 && g_ascii_isalpha(text[0]);
}

// An fd on /dev/null, closed when it goes.
class NullDevice {
public:
    NullDevice() : fd_(::open("/dev/null", O_RDWR | O_CLOEXEC)) {}
    ~NullDevice() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    NullDevice(const NullDevice&) = delete;
    NullDevice& operator=(const NullDevice&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

fw::Result<std::string> browser_target(std::string_view text) {
    const fw::Error not_convertible = fw::make_error("failed to convert path to url");
    // Nothing with a NUL in it survives the trip through C strings unchanged.
    if (text.find('\0') != std::string_view::npos) return not_convertible;
    std::string owned(text);
    if (is_url(owned)) return owned;
    if (owned.empty()) return not_convertible;
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(std::filesystem::path(owned), ec);
    if (ec) return not_convertible;
    GError* error = nullptr;
    const GText uri(g_filename_to_uri(absolute.c_str(), nullptr, &error));
    if (error != nullptr) g_error_free(error);
    if (!uri) return not_convertible;
    return std::string(uri.get());
}

fw::Result<void> open_in_default_browser(std::string_view text) {
    const std::unique_ptr<GAppInfo, GObjectDeleter> browser(g_app_info_get_default_for_uri_scheme("http"));
    if (!browser) return fw::make_error("failed to get default browser");
    const char* commandline = g_app_info_get_commandline(browser.get());
    if (commandline != nullptr && !fw::is_utf8(commandline)) {
        return fw::make_error("The default web browser command contains invalid unicode characters");
    }
    const char* executable = g_app_info_get_executable(browser.get());
    if (executable == nullptr || *executable == '\0') return fw::make_error("invalid command");

    auto target = browser_target(text);
    if (!target) return std::move(target).take_error();
    GList uris{};
    // The one-node list borrows target's buffer, so target has to stay alive until the launch call
    // returns.
    uris.data = target->data();

    const NullDevice null_device;
    GError* error = nullptr;
    gboolean started = FALSE;
    if (G_IS_DESKTOP_APP_INFO(browser.get()) && null_device.fd() >= 0) {
        // The three descriptors become the browser's standard input, output and error, so its
        // output does not mix with this process's own.
        started = g_desktop_app_info_launch_uris_as_manager_with_fds(
            G_DESKTOP_APP_INFO(browser.get()), &uris, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
            nullptr, null_device.fd(), null_device.fd(), null_device.fd(), &error);
    } else {
        // Also the way taken when /dev/null could not be opened: the browser then starts without
        // that redirection.
        started = g_app_info_launch_uris(browser.get(), &uris, nullptr, &error);
    }
    if (!started) {
        // The text is copied before g_error_free releases it.
        std::string message = error != nullptr ? error->message : "failed to start the default browser";
        if (error != nullptr) g_error_free(error);
        return fw::make_error(std::move(message));
    }
    return fw::ok();
}

}  // namespace tiklon::platform::gio
