/*
 * These tests pin down the build tools' text output: capability files resolved into grant rows,
 * byte strings written as C++ literals, and the script hashes. The capability tests share one
 * small permission table and a builder for capability files, and compare rows flattened to
 * "key@window" texts so that order and repeats count. The literal test carries its own small
 * decoder, so that the encoder is checked against the language's rules and not against itself. The
 * hash test ties the result to a known digest first and then compares line-end variants with one
 * another.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "codegen/assets.h"
#include "codegen/cpp_source.h"
#include "codegen/permissions.h"

namespace {

using nlohmann::json;
using tiklon::tools::codegen::resolve_capability;

// "core" has no commands of its own and only points at sets of other entries, which forces
// recursion. "fs" defines a permission covering two commands, and "loop" leads from a to b and
// back to a.
const json kSets = json::parse(R"({
  "core": {"sets": {"default": ["core:window:default", "core:event:default"]}},
  "core:window": {"area": "window", "commands": ["close", "is_maximized", "set_title"],
                  "sets": {"default": ["allow-is-maximized"]}},
  "core:event": {"area": "event", "commands": ["listen"], "sets": {"default": ["allow-listen"]}},
  "fs": {"area": "fs", "commands": ["write_file", "open", "write"],
         "permissions": {"allow-write-file": ["write_file", "open"]}},
  "loop": {"sets": {"a": ["b"], "b": ["loop:a"]}}
})");

json capability(json permissions, json windows = json::array({"main"})) {
    return {{"identifier", "test"}, {"local", true}, {"windows", windows}, {"permissions", permissions}};
}

std::vector<std::string> keys_of(const std::vector<tiklon::tools::codegen::GrantRow>& rows) {
    std::vector<std::string> keys;
    for (const auto& row : rows) keys.push_back(row.key + "@" + row.window);
    return keys;
}

TEST(CodegenCapabilityResolution, ExpandsSetsRecursivelyAndKeepsEveryGrant) {
    // "core:default" unfolds depth first: the window default gives is_maximized, then the event
    // default gives listen. The explicit allow-is-maximized then repeats rows already present, and
    // the repeat must stay. A command is listed for both windows before the next command starts.
    auto rows = resolve_capability(
        capability({"core:default", "core:window:allow-is-maximized", "core:window:allow-close", "fs:allow-write-file"},
                   {"main", "other"}),
        kSets);
    ASSERT_TRUE(rows) << rows.error();
    const std::vector<std::string> expected{
        "plugin:window|is_maximized@main", "plugin:window|is_maximized@other",
        "plugin:event|listen@main",        "plugin:event|listen@other",
        "plugin:window|is_maximized@main", "plugin:window|is_maximized@other",
        "plugin:window|close@main",        "plugin:window|close@other",
        // A permission of its own replaces the one made from the command name.
        "plugin:fs|write_file@main",       "plugin:fs|write_file@other",
        "plugin:fs|open@main",             "plugin:fs|open@other",
    };
    EXPECT_EQ(keys_of(*rows), expected);
    for (const auto& row : *rows) EXPECT_TRUE(row.local_only);
}

TEST(CodegenCapabilityResolution, RefusesWhatItCannotGrantExactly) {
    const struct {
        const char* what;
        json file;
        // Only a fragment of the error, looked up with find, so the wording around it may change
        // freely.
        const char* message;
    } cases[] = {
        {"unknown permission", capability({"core:window:allow-hide"}), "unknown permission core:window:allow-hide"},
        {"unknown set", capability({"shell:allow-open"}), "unknown permission set shell"},
        {"no set", capability({"default"}), "names no permission set"},
        {"cycle", capability({"loop:a"}), "includes itself"},
        {"window pattern", capability({"core:default"}, {"ma*"}), "plain labels"},
        {"remote content", json{{"identifier", "test"}, {"local", false}}, "only local content"},
        {"unsupported field", json{{"identifier", "test"}, {"remote", {{"urls", {"https://*"}}}}}, "\"remote\""},
        {"scoped permission", capability(json::array({{{"identifier", "fs:allow-write-file"}}})), "lists of texts"},
        {"no identifier", json::object(), "identifier"},
    };
    for (const auto& c : cases) {
        auto rows = resolve_capability(c.file, kSets);
        // Must be an ASSERT: the next line reads the error, which a successful result does not
        // have.
        ASSERT_FALSE(rows) << c.what;
        EXPECT_NE(rows.error().find(c.message), std::string::npos) << c.what << ": " << rows.error();
    }
}

TEST(CodegenCppLiteral, ReadsBackByteForByte) {
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    // The two question marks sit in separate literals so that this source itself holds no
    // trigraph.
    all += std::string("\"\\?") + "?=1";
    const std::string literal = tiklon::tools::codegen::cpp_literal(all, 16);
    // Decode the literal the way a compiler does: adjacent pieces, octal escapes.
    std::string decoded;
    bool inside = false;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        const char c = literal[i];
        // A quote within the data is written as an octal escape, so a bare quote can only open or
        // close a piece.
        if (c == '"') {
            inside = !inside;
        } else if (!inside) {
            ASSERT_EQ(c, '\n');
        } else if (c == '\\') {
            // For example \042 gives 0*64 + 4*8 + 2 = 34, the double quote, and \377 gives 255.
            // The three digits are skipped here, the backslash by the loop.
            decoded.push_back(static_cast<char>((literal[i + 1] - '0') * 64 + (literal[i + 2] - '0') * 8 +
                                                (literal[i + 3] - '0')));
            i += 3;
        } else {
            decoded.push_back(c);
        }
    }
    EXPECT_EQ(decoded, all);
}

TEST(CodegenScriptHash, IsOverTheTextWithLineEndsMadeLf) {
    // SHA-256 of "abc", a published test vector.
    EXPECT_EQ(tiklon::tools::codegen::script_hash("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
    const std::string lf = tiklon::tools::codegen::script_hash("a\nb\nc\n\n");
    // CRLF, CR, CRLF and CR become four single LFs, the same text as above.
    EXPECT_EQ(tiklon::tools::codegen::script_hash("a\r\nb\rc\r\n\r"), lf);
    EXPECT_NE(tiklon::tools::codegen::script_hash("a\nb\nc\n"), lf);
    // 8 characters of opening quote and prefix, 44 of base64 for 32 bytes, and the closing quote
    // make 53.
    EXPECT_EQ(lf.size(), 53u);
}

}  // namespace
