// Turning the application manifest into the executable's constant data.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "codegen/permissions.h"
#include "framework/result.h"

namespace tiklon::tools::codegen {

// The C++ source that defines `tiklon::manifest::fill_manifest()` and `grants()`. Icon paths of
// the manifest are relative to `manifest_dir`; the smallest icon becomes the window icon.
fw::Result<std::string> manifest_source(const nlohmann::json& manifest, const std::filesystem::path& manifest_dir,
                                        const std::vector<GrantRow>& grants);

}  // namespace tiklon::tools::codegen
