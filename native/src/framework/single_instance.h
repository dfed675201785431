// One running instance per user: a lock file and a Unix domain socket named from the application
// identifier. A second start hands its working directory and arguments to the first and ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"

namespace fw::single_instance {

inline constexpr std::uint32_t kDataKind = 1542;
// The most a message may hold. A second start sends no more (see bounded); a larger frame of our
// kind still counts as a second start, with its contents left unread.
inline constexpr std::size_t kMaxMessageBytes = 64 * 1024;

struct Message {
    std::string cwd;
    std::vector<std::string> args;  // program path first
};

// The working directory, "|", the arguments joined by "|", and a terminating NUL.
std::vector<std::uint8_t> encode(std::string_view cwd, const std::vector<std::string>& args);

// The message with as many of its leading arguments (the program path first) as fit in
// kMaxMessageBytes once encoded, and without the working directory when even that is too long.
Message bounded(const Message& message);

// Reads up to the first NUL (all of it when there is none), repairs invalid UTF-8 with U+FFFD and
// splits at every "|". A data kind other than ours is not a message.
std::optional<Message> decode(std::uint32_t data_kind, std::span<const std::uint8_t> data);

// One frame on the socket: data kind and length (both 32-bit little endian), then the data.
std::vector<std::uint8_t> frame(std::uint32_t data_kind, std::span<const std::uint8_t> data);

// $XDG_RUNTIME_DIR, else a private 0700 folder under `tmp` (created, and refused when it is not
// a folder of ours with no access for others).
Result<std::filesystem::path> runtime_dir(const std::filesystem::path& tmp = "/tmp");

class Listener;

enum class Role {
    First,   // this process holds the lock and listens
    Handed,  // another instance runs and has been given our message: exit now
    Alone,   // another instance holds the lock but cannot be reached: go on without listening
};

struct Claim {
    Role role = Role::Alone;
    std::unique_ptr<Listener> listener;  // Role::First only
};

// Called on the listener's own thread with every decoded message.
using OnMessage = std::function<void(Message)>;

// Takes the lock "{dir}/{identifier}-sim" or, when another process holds it, sends `message`
// (bounded) to its socket "{dir}/{identifier}-sic".
Result<Claim> claim(const std::filesystem::path& dir, std::string_view identifier, const Message& message,
                    OnMessage on_message);

class Listener {
public:
    virtual ~Listener() = default;
    // Stops accepting and joins the listener's thread; the lock is kept until destruction.
    virtual void stop() = 0;
    // Accepts that failed (no file descriptor left, ...); each is retried after a growing pause.
    virtual std::uint64_t accept_failures() const = 0;
};

}  // namespace fw::single_instance
