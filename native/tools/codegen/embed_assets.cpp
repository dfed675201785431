// Host tool: turns the front end's build output into the executable's asset table.
// Usage: tiklon_embed_assets DIST_DIR OUTPUT.cpp [QUALITY]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codegen/assets.h"
#include "codegen/cpp_source.h"

// Exit code 2 means a wrong call, 1 a failure in the work itself. The steps run in a fixed order:
// collect, generate in memory, write.
int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s DIST_DIR OUTPUT.cpp [QUALITY]\n", argv[0]);
        return 2;
    }
    const int quality = argc == 4 ? std::atoi(argv[3]) : 9;
    // The range brotli's encoder accepts; higher values compress better but take longer.
    if (quality < 0 || quality > 11) {
        std::fprintf(stderr, "tiklon_embed_assets: brotli quality must be 0 to 11\n");
        return 2;
    }
    auto files = tiklon::tools::codegen::collect_assets(argv[1]);
    if (!files) {
        std::fprintf(stderr, "tiklon_embed_assets: %s\n", files.error().c_str());
        return 1;
    }
    auto source = tiklon::tools::codegen::asset_table_source(*files, quality);
    if (!source) {
        std::fprintf(stderr, "tiklon_embed_assets: %s\n", source.error().c_str());
        return 1;
    }
    // The output is touched only here, so a failure while collecting or compressing leaves an
    // earlier output file as it was.
    if (auto written = tiklon::tools::codegen::write_file_atomically(argv[2], *source); !written) {
        std::fprintf(stderr, "tiklon_embed_assets: %s\n", written.error().c_str());
        return 1;
    }
    return 0;
}
