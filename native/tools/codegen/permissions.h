// Resolving capability files against the permission sets that the framework and its plugins publish.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "framework/result.h"

namespace tiklon::tools::codegen {

struct GrantRow {
    std::string key;     // "plugin:window|close"
    std::string window;  // a window label
    bool local_only = true;
};

// One row per command, window and permission that reaches the command: a command that two listed
// permissions reach is granted twice. Unknown permissions and malformed files are errors, so a typo
// fails the build instead of silently granting less (or more).
fw::Result<std::vector<GrantRow>> resolve_capability(const nlohmann::json& capability, const nlohmann::json& sets);

}  // namespace tiklon::tools::codegen
