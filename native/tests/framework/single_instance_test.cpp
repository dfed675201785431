#include "framework/single_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>

#include <asio.hpp>

namespace fw::single_instance {
namespace {

std::vector<std::uint8_t> raw(std::string_view s) { return {s.begin(), s.end()}; }

TEST(SingleInstanceCodec, EncodesDirectoryBarArgumentsAndNul) {
    EXPECT_EQ(encode("/home/u", {"/usr/bin/tiklon", "--x", "y"}), raw(std::string_view("/home/u|/usr/bin/tiklon|--x|y\0", 30)));
    auto message = decode(kDataKind, encode("/home/u", {"/usr/bin/tiklon", "a b", ""}));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->cwd, "/home/u");
    EXPECT_EQ(message->args, (std::vector<std::string>{"/usr/bin/tiklon", "a b", ""}));
}

TEST(SingleInstanceCodec, Decodes) {
    struct Case {
        const char* what;
        std::string data;
        std::string cwd;
        std::vector<std::string> args;
    } cases[] = {
        {"every bar splits, also inside an argument", std::string("/w|/bin/t|a|b\0", 14), "/w", {"/bin/t", "a", "b"}},
        {"no NUL: all of it", "/w|/bin/t", "/w", {"/bin/t"}},
        {"stops at the first NUL", std::string("/w|/bin/t\0|junk\0", 16), "/w", {"/bin/t"}},
        {"invalid UTF-8 becomes U+FFFD", std::string("/w\xff|/bin/\xc3\0", 12), "/w\xEF\xBF\xBD", {"/bin/\xEF\xBF\xBD"}},
        {"empty working directory", std::string("|/bin/t\0", 8), "", {"/bin/t"}},
        {"nothing at all", "", "", {}},
    };
    for (const auto& c : cases) {
        auto message = decode(kDataKind, raw(c.data));
        ASSERT_TRUE(message) << c.what;
        EXPECT_EQ(message->cwd, c.cwd) << c.what;
        EXPECT_EQ(message->args, c.args) << c.what;
    }
}

TEST(SingleInstanceCodec, IgnoresAnotherDataKind) {
    for (std::uint32_t kind : {0u, 1541u, 1543u, 0xFFFFFFFFu}) EXPECT_FALSE(decode(kind, encode("/w", {"/bin/t"})));
}

class ClaimTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("fw-si-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(ClaimTest, SecondClaimHandsItsMessageToTheFirst) {
    std::promise<Message> received;
    auto first = claim(dir, "com.example.app", {"/a", {"/bin/app"}}, [&](Message m) { received.set_value(std::move(m)); });
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->role, Role::First);
    EXPECT_TRUE(std::filesystem::exists(dir / "com.example.app-sim"));
    EXPECT_TRUE(std::filesystem::exists(dir / "com.example.app-sic"));

    auto second = claim(dir, "com.example.app", {"/work dir", {"/bin/app", "--open", "x|y"}}, [](Message) {});
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(second->role, Role::Handed);
    auto m = received.get_future().get();
    EXPECT_EQ(m.cwd, "/work dir");
    EXPECT_EQ(m.args, (std::vector<std::string>{"/bin/app", "--open", "x", "y"}));

    // Another identifier is another application.
    auto other = claim(dir, "com.example.other", {"/", {}}, [](Message) {});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->role, Role::First);
}

TEST_F(ClaimTest, OversizedOrForeignFramesAreDroppedAndTheListenerGoesOn) {
    std::promise<Message> received;
    auto first = claim(dir, "app", {"/", {}}, [&](Message m) { received.set_value(std::move(m)); });
    ASSERT_TRUE(first);

    auto send = [&](std::vector<std::uint8_t> bytes) {
        asio::io_context io;
        asio::local::stream_protocol::socket s(io);
        s.connect((dir / "app-sic").string());
        asio::write(s, asio::buffer(bytes));
    };
    auto big = frame(kDataKind, std::vector<std::uint8_t>(16, 'a'));
    big[4] = 0xFF, big[5] = 0xFF, big[6] = 0xFF, big[7] = 0x7F;  // claims about 2 GiB
    send(big);
    send(frame(7, encode("/foreign", {"x"})));
    send({1, 2, 3});  // a truncated header
    send(frame(kDataKind, encode("/ours", {"/bin/app"})));
    EXPECT_EQ(received.get_future().get().cwd, "/ours");
}

TEST_F(ClaimTest, AStaleSocketOfADeadInstanceIsReplaced) {
    { std::ofstream(dir / "app-sic") << "left over"; }
    auto first = claim(dir, "app", {"/", {}}, [](Message) {});
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->role, Role::First);
    first->listener.reset();  // releases the lock
    auto again = claim(dir, "app", {"/", {}}, [](Message) {});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->role, Role::First);
}

TEST_F(ClaimTest, RuntimeFolder) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string restore = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(runtime_dir(dir).value(), "/run/user/1000");

    // Unset or not absolute: a private folder of our own under the temporary folder.
    for (const char* value : {static_cast<const char*>(nullptr), "relative/run"}) {
        if (value) ::setenv("XDG_RUNTIME_DIR", value, 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        auto made = runtime_dir(dir);
        ASSERT_TRUE(made) << made.error();
        EXPECT_EQ(made->parent_path(), dir);
        struct stat st{};
        ASSERT_EQ(::lstat(made->c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }

    // One that others can enter, or a link to elsewhere, is refused.
    const auto own = dir / ("runtime-" + std::to_string(::geteuid()));
    ::chmod(own.c_str(), 0755);
    EXPECT_FALSE(runtime_dir(dir));
    std::filesystem::remove_all(own);
    std::filesystem::create_directory_symlink(dir, own);
    EXPECT_FALSE(runtime_dir(dir));

    if (saved) ::setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace fw::single_instance
