// The file-system plugin's write scope: a page may write only to a path that the save dialog
// answered in this run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <span>
#include <string>

#include "framework/result.h"

namespace fw {

class FsScope {
public:
    // Adds a path the user picked; relative paths are never added.
    void allow(const std::filesystem::path& path);
    bool allows(const std::filesystem::path& path) const;
    // The form a path is checked in: lexically normal, so "." and ".." are gone.
    static std::filesystem::path key(const std::filesystem::path& path);

private:
    mutable std::mutex mutex_;
    std::set<std::filesystem::path> allowed_;
};

// Writes `bytes` to `path` when the scope allows it, replacing the file there: to the path in the
// form it was checked in (a picked link meaning its target). The bytes go to a temporary file
// beside it that is renamed over the target, so a failed write leaves the old file. A new file
// gets mode 0666 less the process umask; a replaced one keeps its mode.
Result<void> write_file_in_scope(const FsScope& scope, const std::filesystem::path& path,
                                 std::span<const std::uint8_t> bytes);

}  // namespace fw
