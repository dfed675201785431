// Building the embedded asset table from the front end's build output.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"

namespace tiklon::tools::codegen {

struct AssetFile {
    std::string key;    // "/" + path relative to the build output, "/" as separator
    std::string bytes;  // the file as it is
};

// Every file under `dist`, sorted by key in byte order. Hidden entries (a name starting with ".",
// such as the build script's stamp file) are not part of the front end and are left out.
fw::Result<std::vector<AssetFile>> collect_assets(const std::filesystem::path& dist);

// One brotli stream with a 22-bit window.
fw::Result<std::string> brotli_compress(std::string_view bytes, int quality);

// "'sha256-" + base64 of the SHA-256 of `script` after CRLF and lone CR became LF + "'".
std::string script_hash(std::string_view script);

bool is_script(std::string_view key);

// The C++ source that defines `tiklon::manifest::embedded_assets()` over these files.
fw::Result<std::string> asset_table_source(const std::vector<AssetFile>& files, int quality);

}  // namespace tiklon::tools::codegen
