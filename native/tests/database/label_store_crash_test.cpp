// A process killed in the middle of a save must leave a valid database holding every row whose
// save had been answered.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

#include "database/label_store.h"
#include "support/temp_dir.h"

namespace tiklon::database {
namespace {

// Saves designs of realistic size for ever, writing each answered id to `out`.
[[noreturn]] void save_forever(const std::filesystem::path& app, int round, int out) {
    SaveLabelArgs args;
    args.name = "Crash";
    args.description = "killed while saving";
    args.width = 50;
    args.height = 30;
    args.shape_type = "rectangle";
    args.json = std::string(50 * 1024, 'j');
    args.thumbnail_base64 = "data:image/png;base64," + std::string(15 * 1024, 'A');
    for (int i = 0;; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%02d%08d", round, i);
        args.key = key;
        auto id = save_label(app, args);
        if (!id) _exit(2);
        const std::int64_t value = *id;
        // Eight bytes go through a pipe in one piece.
        if (write(out, &value, sizeof value) != sizeof value) _exit(3);
    }
}

TEST(LabelStoreCrash, KilledSaverLeavesEveryAnsweredRow) {
    testbed::TempDir dir;
    const auto app = dir.path();
    ASSERT_TRUE(init_database(app).ok());

    std::set<std::int64_t> answered;
    for (int round = 0; round < 40; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            save_forever(app, round, fds[1]);
        }
        close(fds[1]);
        // Killed on every path, a failed assertion included.
        struct Reaper {
            pid_t pid;
            int status = 0;
            void reap() {
                if (pid <= 0) return;
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                pid = 0;
            }
            ~Reaper() { reap(); }
        } saver{child};

        auto read_one = [&] {
            std::int64_t id = 0;
            if (read(fds[0], &id, sizeof id) != sizeof id) return false;
            answered.insert(id);
            return true;
        };
        for (int i = 0; i < 3 + round % 6; ++i) ASSERT_TRUE(read_one()) << "a save failed after an earlier kill";
        usleep(static_cast<useconds_t>((round * 397) % 3000));  // kill at a different point each round
        saver.reap();
        EXPECT_TRUE(WIFSIGNALED(saver.status));
        while (read_one()) {
        }
        close(fds[0]);
    }

    auto db = Connection::open(database_path(app));
    ASSERT_TRUE(db.ok()) << db.error();
    auto check = db->prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.ok()) << check.error();
    ASSERT_TRUE(*check->step());
    EXPECT_EQ(*check->read_text(0), "ok");

    std::set<std::int64_t> stored;
    auto ids = db->prepare("SELECT id FROM labels");
    ASSERT_TRUE(ids.ok());
    while (*ids->step()) stored.insert(*ids->read_int64(0));
    for (auto id : answered) EXPECT_TRUE(stored.count(id)) << "answered row " << id << " is gone";

    // And the store goes on working.
    auto page = list_labels(app, {std::nullopt, 0, 5});
    ASSERT_TRUE(page.ok()) << page.error();
    EXPECT_EQ(page->total, static_cast<std::int64_t>(stored.size()));
}

}  // namespace
}  // namespace tiklon::database
