// Prints how long the label commands take as the library grows: a list page at the front, one
// further on, a search, and opening one design by key. Figures only; it never fails a build.
//
//   tiklon_label_store_bench [rows ...]     (default: 1000 10000 50000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "database/label_store.h"

namespace {

using tiklon::database::Connection;

// The design string in fill comes close to this size: 35 bytes of opening JSON, 51,160 of filler
// and 2 to close make 51,197. The thumbnail is exact, since its data URL prefix is 22 bytes long.
constexpr std::size_t kDesignBytes = 50 * 1024;
constexpr std::size_t kThumbnailBytes = 15 * 1024;
// An odd number, so that the median is a measured value: index 15 / 2 = 7 has seven values on each
// side.
constexpr int kRepeats = 15;

// Both fill and the lookup by key go through here, so the two agree: row 42 is K000000042 in each.
std::string key_of(int i) {
    char key[16];
    std::snprintf(key, sizeof key, "K%09d", i);
    return key;
}

// Rows go in through one transaction of the test's own: how fast saving is does not matter here,
// only what the library then costs to read.
bool fill(const std::filesystem::path& app, int rows) {
    auto file = tiklon::database::init_database(app);
    if (!file) return std::fprintf(stderr, "%s\n", file.error().c_str()), false;
    auto db = Connection::open(*file);
    // Without the transaction each INSERT would commit by itself, and filling 50,000 rows would
    // take far longer.
    if (!db || !db->execute("BEGIN").ok()) return false;
    const std::string design = "{\"attrs\":{\"width\":400},\"children\":[" + std::string(kDesignBytes - 40, 'x') + "]}";
    const std::string thumbnail = "data:image/png;base64," + std::string(kThumbnailBytes - 22, 'A');
    for (int i = 0; i < rows; ++i) {
        auto insert = db->prepare(
            "INSERT INTO labels (name, description, key, width, height, shape_type, margin, json, thumbnail_base64, "
            "created_at, updated_at) VALUES (?1, ?2, ?3, 50, 30, 'rectangle', 0, ?4, ?5, ?6, ?6)");
        if (!insert) return std::fprintf(stderr, "%s\n", insert.error().c_str()), false;
        // Stamps rise strictly with i, so sorting by them has no ties. Row 999 falls at 999.999 s
        // and row 1000 at 1000.000 s, still one millisecond later.
        const auto stamp = tiklon::database::format_timestamp(std::chrono::sys_days{std::chrono::year{2024} / 1 / 1} +
                                                              std::chrono::seconds(i) + std::chrono::milliseconds(i % 1000));
        // Every tenth row is a "Shipping label", so the search further down has 1,000 of 10,000
        // rows to find. Its term is in lower case, unlike the stored names.
        const std::string name = (i % 10 == 0 ? "Shipping label " : "Price tag ") + std::to_string(i);
        // Parameter 6 is bound once and fills both created_at and updated_at.
        if (!insert->bind_text(1, name) || !insert->bind_text(2, "bench row") || !insert->bind_text(3, key_of(i)) ||
            !insert->bind_text(4, design) || !insert->bind_text(5, thumbnail) || !insert->bind_text(6, stamp) ||
            !insert->step()) {
            return false;
        }
    }
    return db->execute("COMMIT").ok();
}

// Median and worst of the repeats, in milliseconds.
void measure(const char* what, const std::function<bool()>& run) {
    std::vector<double> ms;
    for (int i = 0; i < kRepeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // One failed run ends the measurement without figures. The callers return only ok(), so
        // destroying the answer falls within the timed span too.
        if (!run()) {
            std::printf("  %-34s failed\n", what);
            return;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  %-34s median %8.2f ms   worst %8.2f ms\n", what, ms[ms.size() / 2], ms.back());
}

void bench(int rows) {
    // mkdtemp writes the real name over the X's in this string, so it has to be modifiable and is
    // read as the path only after the call.
    auto pattern = (std::filesystem::temp_directory_path() / "tiklon-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    const std::filesystem::path app = pattern;
    const auto started = std::chrono::steady_clock::now();
    if (!fill(app, rows)) {
        std::printf("%d designs: filling the database failed\n", rows);
        std::filesystem::remove_all(app);
        return;
    }
    const double fill_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto size_mb = static_cast<double>(std::filesystem::file_size(tiklon::database::database_path(app))) / (1 << 20);
    std::printf("%d designs (%.0f MB, filled in %.1f s)\n", rows, size_mb, fill_s);

    // A file from before the sort index: the first command's set-up builds it, once.
    {
        // The block ends this connection's life before init_database is timed. If the DROP fails
        // the run goes on, but the set-up figure then holds no index building.
        auto db = Connection::open(tiklon::database::database_path(app));
        if (!db || !db->execute("DROP INDEX idx_labels_created").ok()) std::printf("  dropping the sort index failed\n");
    }
    const auto migrate = std::chrono::steady_clock::now();
    const bool migrated = tiklon::database::init_database(app).ok();
    std::printf("  %-34s %8.0f ms%s\n", "set-up building the sort index",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - migrate).count(),
                migrated ? "" : " (failed)");

    const std::int64_t page = 20;
    measure("list_labels, first page", [&] { return tiklon::database::list_labels(app, {std::nullopt, 0, page}).ok(); });
    measure("list_labels, page in the middle",
            [&] { return tiklon::database::list_labels(app, {std::nullopt, rows / 2, page}).ok(); });
    measure("list_labels, search (1 row in 10)",
            [&] { return tiklon::database::list_labels(app, {std::string("shipping"), 0, page}).ok(); });
    // For rows above 0, rows / 3 is always a stored row: 1000 gives K000000333.
    measure("get_label_by_key", [&] { return tiklon::database::get_label_by_key(app, key_of(rows / 3)).ok(); });
    std::filesystem::remove_all(app);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 50000};
    for (int rows : sizes) {
        // atoi gives 0 for text that is not a number, so such arguments are passed over here.
        if (rows > 0) bench(rows);
    }
    return 0;
}
