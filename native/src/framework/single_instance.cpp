/*
 * Lets one process per identifier run as the first and receive the messages of later starts. claim
 * decides by a file lock: the winner gets a SocketListener, whose thread accepts connections and
 * gives each one from the same user a Session that reads a frame, decodes it and calls on_message.
 * A process that finds the lock taken goes through hand_over, which bounds, encodes and frames its
 * message for that socket. A frame is two 32-bit numbers, kind and length, then the data. The
 * socket path may be touched only while the lock is held, except to connect.
 */
#include "framework/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <asio.hpp>

#include "framework/utf8.h"

namespace fw::single_instance {
namespace {

using asio::local::stream_protocol;

std::string errno_text(std::string_view what, int err) {
    return std::string(what) + ": " + std::strerror(err);
}

// Least significant byte first on every machine, as get_u32 reads it: 513 is written as 1, 2, 0,
// 0.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t get_u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Reads one frame from a connection, bounded in size and time, then hands it on.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(stream_protocol::socket socket, OnMessage& on_message)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), on_message_(on_message) {}

    // The two seconds cover header and body together. Each pending handler holds a shared pointer,
    // which is all that keeps the session alive.
    void start() {
        timer_.expires_after(std::chrono::seconds(2));
        timer_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            // Closing the socket ends the pending read with an error. A cancelled wait arrives
            // with `ec` set and closes nothing.
            if (!ec) self->socket_.close();
        });
        asio::async_read(socket_, asio::buffer(header_),
                         [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                             if (!ec) self->read_body();
                             else self->timer_.cancel();
                         });
    }

private:
    void read_body() {
        kind_ = get_u32(header_.data());
        const std::uint32_t length = get_u32(header_.data() + 4);
        // The length is the sender's claim, so it is checked before body_ is resized to it.
        if (length > kMaxMessageBytes) {
            // Still a second start of ours: it is heard, but what it holds is not read.
            if (kind_ == kDataKind) on_message_(Message{});
            finish();
            return;
        }
        body_.resize(length);
        asio::async_read(socket_, asio::buffer(body_), [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
            if (!ec) {
                if (auto message = decode(self->kind_, self->body_)) self->on_message_(std::move(*message));
            }
            self->finish();
        });
    }

    void finish() {
        // The waiting timer also holds the session; without the cancel it would linger until the
        // two seconds are up.
        timer_.cancel();
        asio::error_code ignored;
        socket_.close(ignored);
    }

    stream_protocol::socket socket_;
    asio::steady_timer timer_;
    OnMessage& on_message_;
    std::array<std::uint8_t, 8> header_{};
    std::uint32_t kind_ = 0;
    std::vector<std::uint8_t> body_;
};

// The kernel supplies these credentials, not the peer's own data. If they cannot be read, the peer
// counts as a stranger.
bool peer_is_us(stream_protocol::socket& socket) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == geteuid();
}

// Owns the lock's descriptor from construction on, and closes it even when open() fails.
class SocketListener final : public Listener {
public:
    SocketListener(int lock_fd, std::filesystem::path socket_path, OnMessage on_message)
        : lock_fd_(lock_fd), socket_path_(std::move(socket_path)), on_message_(std::move(on_message)),
          acceptor_(io_) {}

    ~SocketListener() override {
        // The socket file goes before the lock is released; the other way round, this could unlink
        // the socket of a successor that had just taken the lock.
        stop();
        ::close(lock_fd_);
    }

    Result<void> open() {
        ::unlink(socket_path_.c_str());  // a socket left by an instance that died; we hold the lock
        asio::error_code ec;
        const stream_protocol::endpoint endpoint(socket_path_.string());
        acceptor_.open(endpoint.protocol(), ec);
        if (!ec) acceptor_.bind(endpoint, ec);
        // Done before listen, so that no connection can be made while the file still has the mode
        // bind gave it.
        if (!ec) ::chmod(socket_path_.c_str(), 0600);
        if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) return make_error("cannot listen on " + socket_path_.string() + ": " + ec.message());
        // The first accept is queued before the thread starts, because io_.run() returns as soon
        // as it has no work.
        accept();
        thread_ = std::thread([this] { io_.run(); });
        return ok();
    }

    // Must not be called from on_message, which runs on the thread joined here. A second call,
    // such as the destructor's, does nothing. The lock stays held until destruction.
    void stop() override {
        if (stopped_) return;
        stopped_ = true;
        io_.stop();
        if (thread_.joinable()) thread_.join();
        asio::error_code ignored;
        acceptor_.close(ignored);
        ::unlink(socket_path_.c_str());
    }

    std::uint64_t accept_failures() const override { return failures_.load(); }

private:
    void accept() {
        acceptor_.async_accept([this](const asio::error_code& ec, stream_protocol::socket socket) {
            if (ec == asio::error::operation_aborted) return;
            if (ec) {
                // Out of file descriptors, say: the connection stays pending, and accepting again
                // at once would fail at once, on and on. Wait, longer each time, up to a second.
                ++failures_;
                // The pauses run 10, 20, 40 and so on to 640 ms, then stay at 1000, as 1280 is
                // over the limit. A successful accept starts them over.
                pause_ = std::min(pause_ == std::chrono::milliseconds(0) ? kFirstPause : pause_ * 2, kLongestPause);
                retry_.expires_after(pause_);
                retry_.async_wait([this](const asio::error_code& waited) {
                    if (waited != asio::error::operation_aborted) accept();
                });
                return;
            }
            pause_ = std::chrono::milliseconds(0);
            // Only processes of the same user may hand us a message.
            if (peer_is_us(socket)) std::make_shared<Session>(std::move(socket), on_message_)->start();
            accept();
        });
    }

    static constexpr std::chrono::milliseconds kFirstPause{10};
    static constexpr std::chrono::milliseconds kLongestPause{1000};

    int lock_fd_;
    std::filesystem::path socket_path_;
    OnMessage on_message_;
    // Declared before the acceptor and the timer that use it, so it is destroyed after them, and
    // after on_message_, so sessions still pending in it go while their reference is valid.
    asio::io_context io_;
    stream_protocol::acceptor acceptor_;
    asio::steady_timer retry_{io_};
    std::chrono::milliseconds pause_{0};
    // Counted on the listener's thread and read from others, hence atomic.
    std::atomic<std::uint64_t> failures_{0};
    std::thread thread_;
    bool stopped_ = false;
};

// The first instance binds its socket right after taking the lock: give it a moment.
bool hand_over(const std::filesystem::path& socket_path, const Message& message) {
    asio::io_context io;
    const Message sent = bounded(message);
    const auto bytes = frame(kDataKind, encode(sent.cwd, sent.args));
    // Twenty tries with 50 ms after each failed one make about a second of waiting.
    for (int attempt = 0; attempt < 20; ++attempt) {
        stream_protocol::socket socket(io);
        asio::error_code ec;
        socket.connect(stream_protocol::endpoint(socket_path.string()), ec);
        if (!ec) {
            asio::write(socket, asio::buffer(bytes), ec);
            // Once connected there is no further try: a failed write is reported as a failed
            // handover.
            return !ec;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

std::vector<std::uint8_t> encode(std::string_view cwd, const std::vector<std::string>& args) {
    std::vector<std::uint8_t> out(cwd.begin(), cwd.end());
    out.push_back('|');
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out.push_back('|');
        out.insert(out.end(), args[i].begin(), args[i].end());
    }
    out.push_back('\0');
    return out;
}

// Trims a message so that its encoded form fits in kMaxMessageBytes. For cwd "/a" and arguments
// "x" and "yz" the size goes 4, 5, 8, the length of "/a|x|yz" and its NUL.
Message bounded(const Message& message) {
    // The bars and the NUL are counted with the texts: "{cwd}|{arg}|{arg}\0".
    Message out;
    std::size_t size = message.cwd.size() + 2;
    // A folder too long is dropped whole, not cut, leaving the room to the arguments.
    if (size <= kMaxMessageBytes) out.cwd = message.cwd;
    else size = 2;
    for (std::size_t i = 0; i < message.args.size(); ++i) {
        const std::size_t more = message.args[i].size() + (i ? 1 : 0);
        // Stops at the first argument that does not fit, even if later ones would, so what is sent
        // is an unbroken beginning of the list.
        if (size + more > kMaxMessageBytes) break;
        size += more;
        out.args.push_back(message.args[i]);
    }
    return out;
}

std::optional<Message> decode(std::uint32_t data_kind, std::span<const std::uint8_t> data) {
    if (data_kind != kDataKind) return std::nullopt;
    std::string_view raw(reinterpret_cast<const char*>(data.data()), data.size());
    // Without a NUL, find gives npos and the whole data is kept.
    raw = raw.substr(0, raw.find('\0'));
    const std::string text = repair_utf8(raw);

    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        // Even an empty text yields one piece, so pieces.front() below exists.
        pieces.emplace_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    Message message;
    message.cwd = std::move(pieces.front());
    message.args.assign(std::make_move_iterator(pieces.begin() + 1), std::make_move_iterator(pieces.end()));
    return message;
}

std::vector<std::uint8_t> frame(std::uint32_t data_kind, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out;
    out.reserve(8 + data.size());
    put_u32(out, data_kind);
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Result<std::filesystem::path> runtime_dir(const std::filesystem::path& tmp) {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    // An unset, empty or relative value is passed over in favour of a folder under `tmp`.
    if (xdg && *xdg == '/') return std::filesystem::path(xdg);

    const std::filesystem::path dir = tmp / ("runtime-" + std::to_string(geteuid()));
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return make_error(errno_text("cannot create " + dir.string(), errno));
    // Someone else may have made it first: only a real folder of ours, closed to others, will do.
    struct stat st{};
    if (::lstat(dir.c_str(), &st) != 0) return make_error(errno_text("cannot read " + dir.string(), errno));
    // lstat does not follow a symbolic link, so a link fails the folder test. Mode 0700 leaves 0
    // under the mask 077; 0755 leaves 055 and is refused.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        return make_error(dir.string() + " is not a private folder of this user");
    }
    return dir;
}

Result<Claim> claim(const std::filesystem::path& dir, std::string_view identifier, const Message& message,
                    OnMessage on_message) {
    const auto lock_path = dir / (std::string(identifier) + "-sim");
    const auto socket_path = dir / (std::string(identifier) + "-sic");

    // O_CLOEXEC keeps programs started later from inheriting the descriptor and, with it, the
    // lock. O_NOFOLLOW refuses a symbolic link in the file's place.
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return make_error(errno_text("cannot open " + lock_path.string(), errno));
    // The kernel drops this lock when its holder dies, so a lock file left behind blocks nobody.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close may change errno.
        const int err = errno;
        ::close(fd);
        if (err != EWOULDBLOCK) return make_error(errno_text("cannot lock " + lock_path.string(), err));
        // Alone means that another process holds the lock but could not be given the message;
        // there is no listener in either case.
        return Claim{hand_over(socket_path, message) ? Role::Handed : Role::Alone, nullptr};
    }

    auto listener = std::make_unique<SocketListener>(fd, socket_path, std::move(on_message));
    // On failure the listener's destructor releases the lock, so a later start can claim it.
    if (auto opened = listener->open(); !opened) return std::move(opened).take_error();
    return Claim{Role::First, std::move(listener)};
}

}  // namespace fw::single_instance
