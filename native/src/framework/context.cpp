#include "framework/context.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>

#include "framework/percent_decode.h"

namespace fw {

const AssetEntry* AssetTable::find(std::string_view key) const {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [key](const AssetEntry& entry) { return entry.key == key; });
    return it == entries_.end() ? nullptr : &*it;
}

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
    const AssetEntry* entry = find(key);
    if (!entry) return std::nullopt;
    // One spare byte: a stream that decodes to more than the recorded size must fail, not fit.
    std::vector<std::uint8_t> bytes(entry->decoded_size + 1);
    std::size_t decoded = bytes.size();
    if (BrotliDecoderDecompress(entry->brotli.size(), entry->brotli.data(), &decoded, bytes.data()) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        decoded != entry->decoded_size) {
        return std::nullopt;
    }
    bytes.resize(decoded);
    return bytes;
}

std::optional<AssetTable::Page> AssetTable::resolve_page(std::string_view path) const {
    path = path.substr(0, path.find_first_of("?#"));
    // A broken escape is kept: "app.js%zz" is looked up as written and falls back like any miss.
    std::string name = percent_decode(path, MalformedEscape::keep).value();
    auto first = name.find_first_not_of('/');
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of('/') - first + 1);
    if (name.empty()) name = "index.html";

    const std::string key = "/" + name;
    const std::array<std::string, 4> candidates{key, key + ".html", key + "/index.html", "/index.html"};
    for (const std::string& candidate : candidates) {
        if (auto bytes = get(candidate)) return Page{candidate, std::move(*bytes)};
    }
    return std::nullopt;
}

bool ResolvedCapability::allows(std::string_view key, std::string_view window_label, bool local_origin) const {
    auto it = grants_.find(key);
    if (it == grants_.end()) return false;
    // Window patterns are plain labels: the capability names its windows exactly.
    return std::any_of(it->second.begin(), it->second.end(), [&](const Grant& grant) {
        return grant.window_pattern == window_label && (local_origin || !grant.local_only);
    });
}

}  // namespace fw
