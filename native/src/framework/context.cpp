#include "framework/context.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>

namespace fw {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes %XX escapes; a malformed escape stays as it is.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hex_value(text[i + 1]);
            int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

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
    std::string name = percent_decode(path);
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
