// Stand-ins shared by the framework tests: an answer sink that records, a window with a label.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "framework/command.h"

namespace fw::test {

class RecordingSink : public AnswerSink {
public:
    void deliver(bool success, std::string json_text) override {
        std::lock_guard lock(mutex);
        answers.emplace_back(success, std::move(json_text));
    }
    std::vector<std::pair<bool, std::string>> taken() {
        std::lock_guard lock(mutex);
        return answers;
    }

    std::mutex mutex;
    std::vector<std::pair<bool, std::string>> answers;
};

class LabelledWindow : public Window {
public:
    explicit LabelledWindow(std::string label) : label_(std::move(label)) {}
    const std::string& label() const override { return label_; }

private:
    std::string label_;
};

inline WindowRef window(std::string label) { return std::make_shared<LabelledWindow>(std::move(label)); }

}  // namespace fw::test
