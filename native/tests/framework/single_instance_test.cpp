#include "framework/single_instance.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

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

TEST(SingleInstanceCodec, BoundsWhatASecondStartSends) {
    const std::string wide(40 * 1024, 'w');
    struct Case {
        const char* what;
        Message message;
        Message sent;
    } cases[] = {
        {"small: all of it", {"/w", {"/bin/t", "a"}}, {"/w", {"/bin/t", "a"}}},
        {"the arguments that fit, in order", {"/w", {"/bin/t", "a", wide, wide, "b"}}, {"/w", {"/bin/t", "a", wide}}},
        {"one argument beyond the bound", {"/w", {"/bin/t", std::string(kMaxMessageBytes, 'x')}}, {"/w", {"/bin/t"}}},
        {"a working directory beyond the bound", {std::string(kMaxMessageBytes, 'd'), {"/bin/t"}}, {"", {"/bin/t"}}},
    };
    for (const auto& c : cases) {
        const Message sent = bounded(c.message);
        EXPECT_EQ(sent.cwd, c.sent.cwd) << c.what;
        EXPECT_EQ(sent.args, c.sent.args) << c.what;
        EXPECT_LE(encode(sent.cwd, sent.args).size(), kMaxMessageBytes) << c.what;
    }
    // Exactly at the bound still fits.
    const Message exact{"", {std::string(kMaxMessageBytes - 2, 'e')}};
    EXPECT_EQ(encode(exact.cwd, exact.args).size(), kMaxMessageBytes);
    EXPECT_EQ(bounded(exact).args, exact.args);
}

TEST(SingleInstanceCodec, IgnoresAnotherDataKind) {
    for (std::uint32_t kind : {0u, 1541u, 1543u, 0xFFFFFFFFu}) EXPECT_FALSE(decode(kind, encode("/w", {"/bin/t"})));
}

class SingleInstanceClaim : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("fw-si-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(SingleInstanceClaim, SecondClaimHandsItsMessageToTheFirst) {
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

// Messages as the listener hands them over, on its own thread.
class Received {
public:
    void add(Message m) {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(m));
        changed_.notify_all();
    }
    std::vector<Message> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return messages_.size() >= count; });
        return messages_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Message> messages_;
};

void send(const std::filesystem::path& socket, const std::vector<std::uint8_t>& bytes) {
    asio::io_context io;
    asio::local::stream_protocol::socket s(io);
    s.connect(socket.string());
    asio::error_code ignored;
    asio::write(s, asio::buffer(bytes), ignored);
}

TEST_F(SingleInstanceClaim, AnOversizedRequestStillCountsAndForeignFramesAreDropped) {
    Received received;
    auto first = claim(dir, "app", {"/", {}}, [&](Message m) { received.add(std::move(m)); });
    ASSERT_TRUE(first);

    auto big = frame(kDataKind, std::vector<std::uint8_t>(16, 'a'));
    big[4] = 0xFF, big[5] = 0xFF, big[6] = 0xFF, big[7] = 0x7F;  // claims about 2 GiB
    send(dir / "app-sic", big);
    send(dir / "app-sic", frame(kDataKind, std::vector<std::uint8_t>(kMaxMessageBytes + 1, 'b')));
    send(dir / "app-sic", frame(7, encode("/foreign", {"x"})));
    send(dir / "app-sic", {1, 2, 3});  // a truncated header
    send(dir / "app-sic", frame(kDataKind, encode("/ours", {"/bin/app"})));
    const auto messages = received.wait_for(3);
    ASSERT_EQ(messages.size(), 3u);
    // The oversized ones are second starts whose contents were not read.
    for (int i : {0, 1}) {
        EXPECT_EQ(messages[i].cwd, "");
        EXPECT_TRUE(messages[i].args.empty());
    }
    EXPECT_EQ(messages[2].cwd, "/ours");
}

TEST_F(SingleInstanceClaim, ASecondStartWithHugeArgumentsIsStillHandedOver) {
    Received received;
    auto first = claim(dir, "app", {"/", {}}, [&](Message m) { received.add(std::move(m)); });
    ASSERT_TRUE(first);
    const std::string huge(100 * 1024, 'h');
    auto second = claim(dir, "app", {"/w", {"/bin/app", "--small", huge, "--after"}}, [](Message) {});
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(second->role, Role::Handed);
    const auto messages = received.wait_for(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].cwd, "/w");
    EXPECT_EQ(messages[0].args, (std::vector<std::string>{"/bin/app", "--small"}));
}

TEST_F(SingleInstanceClaim, AcceptFailuresBackOffAndTheListenerRecovers) {
    Received received;
    auto first = claim(dir, "app", {"/", {}}, [&](Message m) { received.add(std::move(m)); });
    ASSERT_TRUE(first);

    // Every file descriptor taken but the one the client connects with: the listener's accept
    // fails with EMFILE for as long as the connection waits.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
    ::close(taken.back());
    taken.pop_back();
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (dir / "app-sic").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const auto bytes = frame(kDataKind, encode("/late", {"/bin/app"}));
    ASSERT_EQ(::write(client, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));

    while (first->listener->accept_failures() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto failures_before = first->listener->accept_failures();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Spinning would have failed thousands of times; pausing 10 ms and more between tries
    // allows at most 30 in 300 ms.
    EXPECT_LE(first->listener->accept_failures() - failures_before, 31u);

    for (int fd : taken) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    const auto messages = received.wait_for(1);
    ::close(client);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].cwd, "/late");
}

TEST_F(SingleInstanceClaim, AStaleSocketOfADeadInstanceIsReplaced) {
    { std::ofstream(dir / "app-sic") << "left over"; }
    auto first = claim(dir, "app", {"/", {}}, [](Message) {});
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->role, Role::First);
    first->listener.reset();  // releases the lock
    auto again = claim(dir, "app", {"/", {}}, [](Message) {});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->role, Role::First);
}

TEST_F(SingleInstanceClaim, RuntimeFolder) {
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
