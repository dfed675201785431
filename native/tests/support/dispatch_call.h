// One command call through the application's dispatcher, waiting for its answer (for test
// executables that link the command layer).
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "framework/command.h"
#include "framework/json.h"
#include "lib/dispatcher.h"

namespace testbed {

struct Answer {
    bool success = false;
    std::string json;  // the answer's JSON text: the value, or the error as a JSON string
};

class WaitingSink final : public fw::AnswerSink {
public:
    void deliver(bool success, std::string json_text) override {
        std::lock_guard lock(mutex_);
        if (!answer_) answer_ = Answer{success, std::move(json_text)};
        arrived_.notify_all();
    }
    bool answered() {
        std::lock_guard lock(mutex_);
        return answer_.has_value();
    }
    Answer wait() {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(60), [&] { return answer_.has_value(); });
        return answer_.value_or(Answer{false, "\"<no answer>\""});
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::optional<Answer> answer_;
};

// `args_json` is the call's argument object as JSON text.
inline Answer dispatch_and_wait(const std::string& command, const std::string& args_json) {
    auto args = fw::parse_json(args_json);
    EXPECT_TRUE(args.ok()) << args_json;
    auto sink = std::make_shared<WaitingSink>();
    fw::CommandCall call{command, args.ok() ? *args : fw::Json::object(), nullptr, nullptr,
                         std::make_shared<fw::Responder>(command, sink)};
    EXPECT_TRUE(tiklon::lib::dispatch_command(call)) << command;
    return sink->wait();
}

}  // namespace testbed
