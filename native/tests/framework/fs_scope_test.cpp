/*
 * Writes real files in a temporary folder and checks which paths a scope lets through, what ends
 * up on disk and what a failed write leaves behind. A test allows a path in the fixture's scope,
 * then writes either directly through the scope or through the page's command, whose answer is
 * caught by a recording sink. The program also puts its own umask function in front of the C
 * library's, and a process-wide counter notes the calls that clear the mask. Two tests change
 * state of the whole process around their writes: the umask, and the file-size limit with its
 * signal.
 */
#include "framework/fs_scope.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <fstream>
#include <sstream>

#include <dlfcn.h>

#include <atomic>

#include "recording_sink.h"
#include "framework/plugins.h"

// Every change of the process umask in this program passes here. A write must never clear it,
// not even for a moment: every file another thread created meanwhile would be open to all.
std::atomic<int> g_umask_cleared{0};

// C linkage gives this the library function's own name, so the dynamic linker binds calls to it
// first. RTLD_NEXT then finds the next definition, the real one, to which the mask is passed on
// unchanged.
extern "C" mode_t umask(mode_t mask) {
    using Real = mode_t (*)(mode_t);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "umask"));
    // Only the permission bits count: 022 passes unnoticed, while 0, the usual way to read the
    // mask by setting it, is counted.
    if ((mask & 0777) == 0) ++g_umask_cleared;
    return real(mask);
}

namespace fw {
namespace {

namespace fs = std::filesystem;

class FsScopeWrites : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run side by side out of each other's
        // folders. What an earlier run with the same id left is removed first.
        dir = fs::temp_directory_path() / ("fw-scope-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The span does not own its bytes, so the text passed in must live until the write is done.
    static std::span<const std::uint8_t> bytes(std::string_view s) {
        return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
    }

    // Runs the write_file command as the page sends it and answers what the page received.
    std::pair<bool, std::string> command(Bytes body, std::map<std::string, std::string> headers) {
        auto sink = std::make_shared<test::RecordingSink>();
        {
            // The call, and with it this reference to the responder, ends before the answers are
            // counted. A responder dropped without an answer sends an error, so that shows up here
            // as well.
            CommandCall call{"plugin:fs|write_file", std::move(body), nullptr, test::window("main"),
                             std::make_shared<Responder>("plugin:fs|write_file", sink), std::move(headers)};
            write_file_command(call, scope);
        }
        auto answers = sink->taken();
        EXPECT_EQ(answers.size(), 1u);
        // A failed EXPECT does not stop the function, so an empty list must not be indexed.
        return answers.empty() ? std::pair<bool, std::string>{} : answers[0];
    }

    fs::path dir;
    FsScope scope;
};

TEST_F(FsScopeWrites, WritesOnlyWhereTheDialogAnswered) {
    const auto picked = dir / "Box-300dpi.png";
    const auto other = dir / "other.png";
    scope.allow(picked);
    scope.allow("relative.png");  // never a scope entry

    struct Case {
        fs::path path;
        bool allowed;
    } cases[] = {
        {picked, true},
        {dir / "." / "Box-300dpi.png", true},  // the same file, spelled differently
        {dir / "sub" / ".." / "Box-300dpi.png", true},
        {other, false},
        {dir / "box-300dpi.png", false},  // case matters
        {"relative.png", false},
        {dir, false},
    };
    // None of these files exists yet: permission is decided from the path, not from what is on
    // disk.
    for (const auto& c : cases) EXPECT_EQ(scope.allows(c.path), c.allowed) << c.path;

    ASSERT_TRUE(write_file_in_scope(scope, picked, bytes("first")));
    ASSERT_TRUE(write_file_in_scope(scope, picked, bytes("second")));  // replaces
    EXPECT_EQ(read(picked), "second");

    auto refused = write_file_in_scope(scope, other, bytes("x"));
    // The error may be read only when the write was refused, hence the assert.
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("forbidden path"), std::string::npos);
    EXPECT_FALSE(fs::exists(other));
}

TEST_F(FsScopeWrites, WritesThePathThatWasCheckedNotWhereALinkLeads) {
    // The user picked chosen/out.png; chosen/link leads to another folder, in which ".." is
    // that folder's parent.
    const auto chosen = dir / "chosen";
    const auto elsewhere = dir / "elsewhere" / "deeper";
    fs::create_directories(chosen);
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, chosen / "link");
    const auto picked = chosen / "out.png";
    scope.allow(picked);

    // Followed by the system, chosen/link/../out.png is elsewhere/out.png. With the ".." taken out
    // of the text first, it is chosen/out.png, the path the scope allowed, and that is where the
    // bytes must land.
    ASSERT_TRUE(write_file_in_scope(scope, chosen / "link" / ".." / "out.png", bytes("plain")));
    EXPECT_EQ(read(picked), "plain");
    // The same path with its slashes escaped as %2F: the header is decoded before the check. The
    // body is a lone percent sign and must arrive untouched, since only the header is escaped.
    EXPECT_EQ(command(Bytes{'%'}, {{"path", chosen.string() + "/link%2F..%2Fout.png"}}),
              (std::pair<bool, std::string>{true, "null"}));
    EXPECT_EQ(read(picked), "%");
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "out.png"));

    // A picked path that is itself a link writes the file it points to, and keeps the link.
    const auto real = dir / "elsewhere" / "real.png";
    { std::ofstream(real) << "old"; }
    fs::create_symlink(real, chosen / "shortcut.png");
    scope.allow(chosen / "shortcut.png");
    ASSERT_TRUE(write_file_in_scope(scope, chosen / "shortcut.png", bytes("new")));
    EXPECT_EQ(read(real), "new");
    // Renaming a finished temporary over the link itself would have replaced the link with a plain
    // file and left the target old.
    EXPECT_TRUE(fs::is_symlink(chosen / "shortcut.png"));
}

TEST_F(FsScopeWrites, NewFilesTakeTheUmaskAndReplacedOnesKeepTheirMode) {
    // A known mask makes the expected mode certain: a new file asked for with 0666 loses 022 and
    // becomes 0644. The 0604 set below differs from that, so a replacement that took the default
    // mode would be noticed.
    const mode_t saved = ::umask(022);
    const auto fresh = dir / "fresh.png";
    const auto kept = dir / "kept.png";
    { std::ofstream(kept) << "old"; }
    ::chmod(kept.c_str(), 0604);
    scope.allow(fresh);
    scope.allow(kept);
    ASSERT_TRUE(write_file_in_scope(scope, fresh, bytes("a")));
    ASSERT_TRUE(write_file_in_scope(scope, kept, bytes("b")));
    // The counter is never reset, so writes of tests that ran earlier in the same process are
    // covered too.
    EXPECT_EQ(g_umask_cleared, 0) << "a write cleared the process umask";
    ::umask(saved);

    struct stat st{};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    // The mask 07777 leaves out the file-type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST_F(FsScopeWrites, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    const auto picked = dir / "design.json";
    { std::ofstream(picked) << "old"; }
    scope.allow(picked);

    // A file-size limit makes the write fail halfway, whatever rights the test runs with.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write return an error instead.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again without special rights. Four bytes
    // fit of the 14 to be written.
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto written = write_file_in_scope(scope, picked, bytes("new and longer"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and signal are put back before the checks, because the limit would also hold for test
    // output sent to a file.
    std::signal(SIGXFSZ, previous);

    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("failed to write file"), std::string::npos) << written.error();
    EXPECT_EQ(read(picked), "old");
    // One entry in the folder means the old file alone, with no half-written temporary beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
}

TEST_F(FsScopeWrites, WritesANameOfAllTheBytesANameMayHave) {
    // 255 bytes, as the save dialog takes one: a temporary named after it would be longer.
    const auto picked = dir / (std::string(250, 'x') + ".json");
    scope.allow(picked);
    auto written = write_file_in_scope(scope, picked, bytes("{}"));
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(read(picked), "{}");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
}

TEST_F(FsScopeWrites, WriteFileCommand) {
    const auto picked = dir / "dir with space" / "ü|x.json";
    fs::create_directories(picked.parent_path());
    scope.allow(picked);
    // Decoded, %20 is the space, %C3%BC the two UTF-8 bytes of ü and %7C the bar, which gives
    // exactly the path allowed above.
    const std::string encoded = dir.string() + "/dir%20with%20space/%C3%BC%7Cx.json";

    EXPECT_EQ(command(Bytes{'{', '}'}, {{"path", encoded}}), (std::pair<bool, std::string>{true, "null"}));
    EXPECT_EQ(read(picked), "{}");

    struct Case {
        const char* what;
        Bytes body;
        std::map<std::string, std::string> headers;
        // Starts with a quote because the page receives the error as a JSON string.
        std::string error_start;
    } cases[] = {
        {"no path header", Bytes{1}, {}, "\"missing file path"},
        {"broken escape", Bytes{1}, {{"path", dir.string() + "/a%2"}}, "\"invalid file path"},
        {"outside the scope", Bytes{1}, {{"path", dir.string() + "/elsewhere.json"}}, "\"forbidden path"},
    };
    for (auto& c : cases) {
        auto [success, text] = command(c.body, c.headers);
        EXPECT_FALSE(success) << c.what;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(text.rfind(c.error_start, 0), 0u) << c.what << ": " << text;
    }
    EXPECT_FALSE(fs::exists(dir / "elsewhere.json"));
}

}  // namespace
}  // namespace fw
