#include "window/url_opening.h"

#include <algorithm>
#include <system_error>

#include "platform/gio/browser.h"

namespace tiklon::window {
namespace {

// Whole components: "/res" does not contain "/resources/x".
bool lies_within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    auto [outer_end, inner_at] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    (void)inner_at;
    return outer_end == outer.end();
}

// Absolute, without "." and ".." and without a trailing separator; links are not followed.
std::filesystem::path lexical_form(const std::filesystem::path& path, std::error_code& ec) {
    auto normal = std::filesystem::absolute(path, ec).lexically_normal();
    if (normal.has_relative_path() && !normal.has_filename()) normal = normal.parent_path();
    return normal;
}

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

fw::Result<void> DefaultBrowserOpener::open(std::string_view text) { return platform::gio::open_in_default_browser(text); }

fw::Result<void> open_url(BrowserOpener& opener, std::string_view url) { return opener.open(url); }

fw::Result<void> open_website_url(BrowserOpener& opener, std::string_view url) {
    auto opened = opener.open(url);
    if (!opened) return fw::make_error("Failed to open URL: " + opened.error());
    return fw::ok();
}

std::string file_url(const std::filesystem::path& absolute_path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : absolute_path.native()) {
        if (is_unreserved(c) || c == '/') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    return url;
}

fw::Result<void> open_resource_file(BrowserOpener& opener, const fw::Result<std::filesystem::path>& resource_dir,
                                    std::string_view filename) {
    if (!resource_dir) return fw::make_error("Failed to get resource directory: " + resource_dir.error());
    const std::string name(filename);
    // An absolute name replaces the folder here; the containment test below refuses it.
    const auto joined = *resource_dir / std::filesystem::path(name);

    std::error_code ec;
    const auto folder = std::filesystem::canonical(*resource_dir, ec);
    if (ec) return fw::make_error("Failed to resolve resource directory: " + ec.message());
    // The file system reads a name only up to a NUL, so "x\0y" would pass every test as "x".
    if (name.find('\0') != std::string::npos) return fw::make_error("Resource file not found: " + name);
    const auto target = std::filesystem::canonical(joined, ec);
    if (ec) return fw::make_error("Resource file not found: " + name);
    if (!lies_within(target, folder)) return fw::make_error("Invalid resource file path: " + name);
    // The URL keeps the joined text, whose ".." the browser resolves without following links: behind
    // a link, "deep/../../x" is inside by its canonical form but outside by its text.
    std::error_code folder_ec;
    const auto joined_text = lexical_form(joined, ec);
    const auto folder_text = lexical_form(*resource_dir, folder_ec);
    if (ec || folder_ec || !lies_within(joined_text, folder_text)) {
        return fw::make_error("Invalid resource file path: " + name);
    }
    const auto metadata = std::filesystem::status(joined, ec);
    if (ec || !std::filesystem::exists(metadata)) return fw::make_error("Resource file not found: " + name);

    // The path as joined, detours and all: only its bytes are escaped.
    const auto absolute = std::filesystem::absolute(joined, ec);
    auto opened = opener.open(file_url(ec ? joined : absolute));
    if (!opened) return fw::make_error("Failed to open file: " + opened.error());
    return fw::ok();
}

}  // namespace tiklon::window
