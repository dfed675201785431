// Helpers for the build tools that write C++ sources holding constant data.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "framework/result.h"

namespace tiklon::tools::codegen {

// `bytes` as one C++ string literal (quotes included) that any compiler reads back byte for byte.
// Long data is split into adjacent literals, one per line of about `line_width` characters.
std::string cpp_literal(std::string_view bytes, std::size_t line_width = 0);

// Replaces `path` with `text` all at once, so that a failed run never leaves a half-written source
// that the build would take as up to date.
fw::Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view text);

fw::Result<std::string> read_file(const std::filesystem::path& path);

}  // namespace tiklon::tools::codegen
