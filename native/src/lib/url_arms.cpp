/*
 * Opens web addresses and resource files for the page through one replaceable opener. Each arm
 * reads its text argument, stops if it is refused, and passes the current opener with the text to
 * the window code, whose result it answers.
 */
#include "lib/url_arms.h"

#include <filesystem>
#include <mutex>
#include <string_view>

#include "framework/args.h"
#include "lib/answer.h"
#include "window/url_opening.h"

namespace tiklon::lib {
namespace {

// Guards the pointer `current_opener`, not the opener's own work.
std::mutex opener_mutex;
std::shared_ptr<window::BrowserOpener> current_opener;

// Reads `url` for `command`, then runs `open` with the opener and the URL.
template <class Open>
void open_url_argument(fw::CommandCall& call, std::string_view command, Open open) {
    auto url = fw::read_text_argument(call, command, "url");
    if (refused(call, url)) return;
    // The temporary shared_ptr lives until the whole expression ends, so the opener survives a
    // replacement made meanwhile.
    answer(call, open(*browser_opener(), *url));
}

}  // namespace

std::shared_ptr<window::BrowserOpener> browser_opener() {
    std::lock_guard lock(opener_mutex);
    // Made on first use and under the lock, so that callers arriving together share one opener.
    if (!current_opener) current_opener = std::make_shared<window::DefaultBrowserOpener>();
    return current_opener;
}

void set_browser_opener(std::shared_ptr<window::BrowserOpener> opener) {
    std::lock_guard lock(opener_mutex);
    current_opener = std::move(opener);
}

void invoke_open_url_in_browser(fw::CommandCall& call) {
    open_url_argument(call, "open_url_in_browser", window::open_url);
}

void invoke_open_external_url(fw::CommandCall& call) { open_url_argument(call, "open_external_url", window::open_url); }

void invoke_open_website_url(fw::CommandCall& call) {
    open_url_argument(call, "open_website_url", window::open_website_url);
}

void invoke_open_resource_file(fw::CommandCall& call) {
    auto filename = fw::read_text_argument(call, "open_resource_file", "filename");
    if (refused(call, filename)) return;
    // A missing application becomes an error value passed on like a failed folder look-up, so
    // open_resource_file decides the answer for both.
    const auto resource_dir =
        call.app ? call.app->resource_dir() : fw::Result<std::filesystem::path>(fw::make_error("no application"));
    answer(call, window::open_resource_file(*browser_opener(), resource_dir, *filename));
}

}  // namespace tiklon::lib
