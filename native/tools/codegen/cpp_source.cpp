/*
 * Turns bytes into C++ string literals and moves whole files between disk and memory for the code
 * generators. Files are opened in binary mode, so no line ends are translated on the way in or
 * out. Failures come back as results that name the path.
 */
#include "codegen/cpp_source.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tiklon::tools::codegen {

std::string cpp_literal(std::string_view bytes, std::size_t line_width) {
    std::string out;
    out.reserve(bytes.size() * 2 + 2);
    out.push_back('"');
    std::size_t line_start = 0;
    for (unsigned char c : bytes) {
        // The check runs before a byte is added, so lines can overrun: at width 16, a line of 15
        // characters still takes a four-character escape and the closing quote, ending at 20.
        // Width 0 turns splitting off.
        if (line_width && out.size() - line_start >= line_width) {
            out += "\"\n\"";
            line_start = out.size() - 1;
        }
        // Octal escapes are always three digits, so a following digit cannot join them.
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
            // A question mark is escaped as well, so that two in a row cannot begin a trigraph.
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('\\');
            out.push_back(static_cast<char>('0' + (c >> 6)));
            out.push_back(static_cast<char>('0' + ((c >> 3) & 7)));
            out.push_back(static_cast<char>('0' + (c & 7)));
        }
    }
    out.push_back('"');
    return out;
}

fw::Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::path temporary = path;
    // Beside the target, hence normally on the same file system, which the rename needs.
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the buffer, so a late write error, such as a full disk, shows in the
        // check below.
        out.close();
        if (!out) return fw::make_error("cannot write " + temporary.string() + ": " + std::strerror(errno));
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        // Copied first, because the removal overwrites `error`.
        std::string reason = error.message();
        std::filesystem::remove(temporary, error);
        return fw::make_error("cannot replace " + path.string() + ": " + reason);
    }
    return fw::ok();
}

fw::Result<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fw::make_error("cannot open " + path.string() + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file sets the fail state on `text`, not on `in`, and so yields an empty string.
    if (in.bad()) return fw::make_error("cannot read " + path.string());
    return text.str();
}

}  // namespace tiklon::tools::codegen
