// Host tool: turns the application manifest, the capability files and the framework's permission
// sets into the executable's constant manifest data.
// Usage: tiklon_gen_manifest MANIFEST.json PERMISSION_SETS.json OUTPUT.cpp CAPABILITY.json...
#include <cstdio>
#include <filesystem>

#include "codegen/cpp_source.h"
#include "codegen/manifest_source.h"
#include "codegen/permissions.h"

namespace {

// Both kinds of error already carry the path, so callers pass them on without adding it.
fw::Result<nlohmann::json> read_json(const std::filesystem::path& path) {
    auto text = tiklon::tools::codegen::read_file(path);
    if (!text) return std::move(text).take_error();
    // With exceptions turned off, bad input gives a discarded value instead of a throw, which the
    // next line turns into an ordinary error.
    nlohmann::json value = nlohmann::json::parse(*text, nullptr, false);
    if (value.is_discarded()) return fw::make_error(path.string() + ": not valid JSON");
    return value;
}

// Returns the exit code, so that main can report and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "tiklon_gen_manifest: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s MANIFEST.json PERMISSION_SETS.json OUTPUT.cpp CAPABILITY.json...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path manifest_path = argv[1];
    auto manifest = read_json(manifest_path);
    if (!manifest) return fail(manifest.error());
    auto sets = read_json(argv[2]);
    if (!sets) return fail(sets.error());

    std::vector<tiklon::tools::codegen::GrantRow> grants;
    // Rows are appended in command-line order, so reordering the capability files reorders the
    // generated table. With no capability file the list stays empty, which is accepted.
    for (int i = 4; i < argc; ++i) {
        auto capability = read_json(argv[i]);
        if (!capability) return fail(capability.error());
        auto rows = tiklon::tools::codegen::resolve_capability(*capability, *sets);
        // The resolver sees only parsed JSON, so the file name is added here.
        if (!rows) return fail(std::string(argv[i]) + ": " + rows.error());
        grants.insert(grants.end(), rows->begin(), rows->end());
    }

    // Icon names in the manifest are relative to its own folder, not to the working directory.
    auto source = tiklon::tools::codegen::manifest_source(*manifest, manifest_path.parent_path(), grants);
    if (!source) return fail(manifest_path.string() + ": " + source.error());
    if (auto written = tiklon::tools::codegen::write_file_atomically(argv[3], *source); !written) return fail(written.error());
    return 0;
}
