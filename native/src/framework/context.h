// The application context: what the generated manifest hands the framework at start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

struct WindowConfig {
    std::string label = "main";
    std::string url = "index.html";
    std::string title;
    double width = 800;
    double height = 600;
    std::optional<double> min_width, min_height, max_width, max_height, x, y;
    bool center = false;
    bool resizable = true;
    bool transparent = false;
    bool visible = true;
    bool decorations = true;
    bool always_on_top = false;
    bool create = true;
    bool focus = true;
    bool focusable = true;
    bool maximizable = true, minimizable = true, closable = true;
    bool drag_drop_enabled = true;  // false: the window takes no drops
    bool fullscreen = false, maximized = false, skip_taskbar = false;
    bool always_on_bottom = false, visible_on_all_workspaces = false;
};

struct Identity {
    std::string product_name;
    std::string version;
    std::string identifier;
};

struct SemanticVersion {
    unsigned major = 0, minor = 0, patch = 0;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

struct SecuritySettings {
    std::optional<std::string> content_security_policy;  // none: pages are served as stored
    bool freeze_prototype = false;
    bool asset_protocol = false;
    bool isolation = false;
};

struct Icon {
    std::uint32_t width = 0, height = 0;
    std::span<const std::uint8_t> rgba;  // rows from the top
};

// One embedded file: its key ("/index.html") and its bytes as one brotli stream.
struct AssetEntry {
    std::string_view key;
    std::span<const std::uint8_t> brotli;
    std::size_t decoded_size = 0;
};

class AssetTable {
public:
    AssetTable() = default;
    AssetTable(std::span<const AssetEntry> entries, std::span<const std::string_view> script_hashes)
        : entries_(entries), script_hashes_(script_hashes) {}

    // The decoded bytes of the entry with exactly this key; none when there is no such key or
    // its stream does not decode. Decodes anew on every call.
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
    const AssetEntry* find(std::string_view key) const;

    struct Page {
        std::string key;  // the entry that answered
        std::vector<std::uint8_t> bytes;
    };
    // What the asset scheme handler (framework/gtk) answers for a request's URL path ("/", "/splashscreen",
    // "/assets/js/x.js"; percent-encoded, query and fragment ignored): an empty path means
    // "index.html"; a path without an entry is tried with ".html" appended, then with
    // "/index.html" appended, and at last "/index.html" answers instead. None only when not even
    // the start page decodes.
    std::optional<Page> resolve_page(std::string_view path) const;
    std::span<const AssetEntry> entries() const { return entries_; }
    // "'sha256-…'" per script, in key order.
    std::span<const std::string_view> script_hashes() const { return script_hashes_; }

private:
    std::span<const AssetEntry> entries_;
    std::span<const std::string_view> script_hashes_;
};

struct Grant {
    std::string window_pattern;  // a window label
    bool local_only = true;
};

// Command key ("plugin:window|close") to the grants that reach it.
class ResolvedCapability {
public:
    ResolvedCapability() = default;
    explicit ResolvedCapability(std::map<std::string, std::vector<Grant>, std::less<>> grants)
        : grants_(std::move(grants)) {}

    bool allows(std::string_view key, std::string_view window_label, bool local_origin) const;
    const std::map<std::string, std::vector<Grant>, std::less<>>& grants() const { return grants_; }

private:
    std::map<std::string, std::vector<Grant>, std::less<>> grants_;
};

struct Context {
    Identity identity;
    PackageInfo package;
    std::vector<WindowConfig> windows;  // `main` first
    SecuritySettings security;
    std::optional<std::string> dev_url;  // a development server; release and test builds serve `assets`
    Icon icon;
    const AssetTable* assets = nullptr;  // constant data of the executable
    ResolvedCapability capability;
};

}  // namespace fw
