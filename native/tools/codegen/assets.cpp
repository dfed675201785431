#include "codegen/assets.h"

#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <memory>

#include "codegen/cpp_source.h"

namespace tiklon::tools::codegen {

namespace fs = std::filesystem;

namespace {

bool is_hidden(const fs::path& relative) {
    return std::any_of(relative.begin(), relative.end(),
                       [](const fs::path& part) { return part.native().starts_with('.'); });
}

}  // namespace

fw::Result<std::vector<AssetFile>> collect_assets(const fs::path& dist) {
    std::error_code error;
    if (!fs::is_directory(dist, error)) {
        return fw::make_error("front-end build output not found at " + dist.string() +
                              ": build the front end first (cd frontend && npm run build)");
    }
    std::vector<AssetFile> files;
    fs::recursive_directory_iterator it(dist, fs::directory_options::follow_directory_symlink, error), end;
    for (; !error && it != end; it.increment(error)) {
        const fs::path relative = it->path().lexically_relative(dist);
        if (is_hidden(relative)) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        auto bytes = read_file(it->path());
        if (!bytes) return std::move(bytes).take_error();
        files.push_back({"/" + relative.generic_string(), std::move(*bytes)});
    }
    if (error) return fw::make_error("cannot walk " + dist.string() + ": " + error.message());
    if (files.empty()) {
        return fw::make_error("front-end build output at " + dist.string() +
                              " is empty: build the front end first (cd frontend && npm run build)");
    }
    std::sort(files.begin(), files.end(), [](const AssetFile& a, const AssetFile& b) { return a.key < b.key; });
    return files;
}

fw::Result<std::string> brotli_compress(std::string_view bytes, int quality) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
    std::size_t size = out.size();
    if (out.empty() ||
        !BrotliEncoderCompress(quality, 22, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data()))) {
        return fw::make_error("brotli compression failed");
    }
    out.resize(size);
    return out;
}

std::string script_hash(std::string_view script) {
    std::string text;
    text.reserve(script.size());
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '\r') {
            text.push_back('\n');
            if (i + 1 < script.size() && script[i + 1] == '\n') ++i;
        } else {
            text.push_back(script[i]);
        }
    }
    std::unique_ptr<GChecksum, decltype(&g_checksum_free)> checksum(g_checksum_new(G_CHECKSUM_SHA256),
                                                                     &g_checksum_free);
    g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(text.data()),
                      static_cast<gssize>(text.size()));
    guint8 digest[32];
    gsize digest_size = sizeof digest;
    g_checksum_get_digest(checksum.get(), digest, &digest_size);
    std::unique_ptr<gchar, decltype(&g_free)> base64(g_base64_encode(digest, digest_size), &g_free);
    return "'sha256-" + std::string(base64.get()) + "'";
}

bool is_script(std::string_view key) { return key.ends_with(".js"); }

fw::Result<std::string> asset_table_source(const std::vector<AssetFile>& files, int quality) {
    std::string data, entries, hashes;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto stored = brotli_compress(files[i].bytes, quality);
        if (!stored) return fw::make_error(files[i].key + ": " + stored.error());
        const std::string name = "kAsset" + std::to_string(i);
        // An array of unsigned char may take a string literal; the extra element is its NUL.
        data += "constexpr unsigned char " + name + "[" + std::to_string(stored->size() + 1) + "] =\n" +
                cpp_literal(*stored, 100) + ";\n";
        entries += "    {" + cpp_literal(files[i].key) + ", {" + name + ", " + std::to_string(stored->size()) +
                   "}, " + std::to_string(files[i].bytes.size()) + "},\n";
        if (is_script(files[i].key)) hashes += "    " + cpp_literal(script_hash(files[i].bytes)) + ",\n";
    }
    std::string source =
        "// Generated from the front-end build output by tiklon_embed_assets; do not edit.\n"
        "#include \"manifest/manifest_data.h\"\n\n"
        "namespace tiklon::manifest {\n"
        "namespace {\n\n" +
        data +
        "\nconstexpr fw::AssetEntry kEntries[] = {\n" + entries + "};\n\n";
    if (hashes.empty()) {
        source += "constexpr std::span<const std::string_view> kScriptHashes;\n";
    } else {
        source += "constexpr std::string_view kScriptHashes[] = {\n" + hashes + "};\n";
    }
    source +=
        "\n}  // namespace\n\n"
        "const fw::AssetTable& embedded_assets() {\n"
        "    static const fw::AssetTable table{kEntries, kScriptHashes};\n"
        "    return table;\n"
        "}\n\n"
        "}  // namespace tiklon::manifest\n";
    return source;
}

}  // namespace tiklon::tools::codegen
