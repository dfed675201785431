// One call from a page: its name, its argument body and the answer it waits for.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "framework/app.h"

namespace fw {

using Bytes = std::vector<std::uint8_t>;
using CommandBody = std::variant<Json, Bytes>;

// Where an answer goes. Implemented by the channel (and by fakes in tests).
class AnswerSink {
public:
    virtual ~AnswerSink() = default;
    // `json_text` is a complete JSON value (success) or a JSON string (failure).
    virtual void deliver(bool success, std::string json_text) = 0;
};

// Resolves a pending call exactly once; later answers are ignored. A responder that is destroyed
// unanswered rejects the call, so no page ever waits forever.
class Responder {
public:
    Responder(std::string command, std::shared_ptr<AnswerSink> sink);
    ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    void resolve(const Json& value);
    // `json_text` must already be one compact JSON value.
    void resolve_json_text(std::string json_text);
    void reject(std::string_view error_text);
    bool answered() const noexcept { return answered_.load(); }

private:
    bool claim();

    std::string command_;
    std::shared_ptr<AnswerSink> sink_;
    std::atomic<bool> answered_{false};
};

struct CommandCall {
    std::string name;
    CommandBody body;
    AppRef app;
    WindowRef window;  // the window of the calling web view
    std::shared_ptr<Responder> responder;
    // Extra named values sent beside a raw-bytes body ("path" for a file write).
    std::map<std::string, std::string> headers;
    // The length of the body's text as the page sent it.
    std::size_t body_bytes = 0;
};

// Returns false when the name is not the application's; the framework then answers
// "Command {name} not found".
using CommandHandler = std::function<bool(CommandCall&)>;

}  // namespace fw
