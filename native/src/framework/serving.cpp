/*
 * Finds the content type by comparing the key's extension, ASCII case ignored, with a fixed table.
 */
#include "framework/serving.h"

#include <array>
#include <utility>

namespace fw {

std::string_view content_type_for(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> types{{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
    }};
    // A dot counts only after the last slash: "a.b/readme" has its dot at 1 and its slash at 3, so
    // it has no extension.
    const auto slash = key.rfind('/');
    const auto dot = key.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "application/octet-stream";
    const auto ext = key.substr(dot);
    for (const auto& [e, type] : types) {
        // Equal lengths keep ".js" from matching the start of ".json", and keep ext[i] within
        // bounds.
        if (ext.size() != e.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < e.size() && same; ++i) {
            char c = ext[i];
            // Only the key's side is lowered, so table entries must be written in lower case;
            // ".PNG" then matches ".png".
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            same = c == e[i];
        }
        if (same) return type;
    }
    return "application/octet-stream";
}

}  // namespace fw
