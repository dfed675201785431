// Constant data that the build generates from app-manifest.json, the capability files and the
// front-end build output (tools/codegen); generate_context() assembles it.
#pragma once

#include <span>
#include <string_view>

#include "framework/context.h"

namespace tiklon::manifest {

struct GrantRow {
    std::string_view key;     // "plugin:window|close"
    std::string_view window;  // a window label
    bool local_only;
};

// Identity, package information, windows, security settings, development address and window icon.
void fill_manifest(fw::Context& context);

// One row per command, window and permission that reaches it.
std::span<const GrantRow> grants();

// The embedded front end: brotli streams and script hashes, constant data of the executable.
const fw::AssetTable& embedded_assets();

}  // namespace tiklon::manifest
