// The file-system plugin's write scope: a page may write only to a path that the save dialog
// answered in this run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "framework/result.h"

namespace fw {

class FsScope {
public:
    // Adds a path the user picked; relative paths are never added.
    void allow(const std::filesystem::path& path);
    bool allows(const std::filesystem::path& path) const;

private:
    static std::filesystem::path key(const std::filesystem::path& path);

    mutable std::mutex mutex_;
    std::set<std::filesystem::path> allowed_;
};

// Writes `bytes` to `path` when the scope allows it, replacing the file there. The bytes go to a
// temporary file beside it that is renamed over the target, so a failed write leaves the old file.
Result<void> write_file_in_scope(const FsScope& scope, const std::filesystem::path& path,
                                 std::span<const std::uint8_t> bytes);

// Decodes %XX escapes (the page sends the path URI-encoded in a header).
Result<std::string> percent_decode(std::string_view text);

}  // namespace fw
