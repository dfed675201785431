/*
 * Gives a page's call a single answer: resolve, reject and the destructor compete through claim,
 * and only the first may deliver.
 */
#include "framework/command.h"

#include "framework/json_writer.h"

namespace fw {

Responder::Responder(std::string command, std::shared_ptr<AnswerSink> sink)
    : command_(std::move(command)), sink_(std::move(sink)) {}

Responder::~Responder() {
    // Whatever path lost the call, the page still gets its one answer.
    if (claim()) {
        sink_->deliver(false, json_string_literal("Command " + command_ + " ended without an answer"));
    }
}

// The atomic exchange lets one caller win, so a resolve racing a reject on another thread delivers
// once. With a null sink the call still counts as answered.
bool Responder::claim() {
    bool expected = false;
    if (!answered_.compare_exchange_strong(expected, true)) return false;
    return sink_ != nullptr;
}

void Responder::resolve(const Json& value) {
    if (claim()) sink_->deliver(true, to_json_text(value));
}

void Responder::resolve_json_text(std::string json_text) {
    if (claim()) sink_->deliver(true, std::move(json_text));
}

void Responder::reject(std::string_view error_text) {
    if (claim()) sink_->deliver(false, json_string_literal(error_text));
}

}  // namespace fw
