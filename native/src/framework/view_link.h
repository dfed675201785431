// Ties answers and events to the page that asked for them: a view that has since loaded another
// page, or is gone, gets nothing. Answers may come from any thread; they are carried out on the
// UI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/command.h"

namespace fw {

// Runs a job on the UI thread later; callable from any thread.
using UiPost = std::function<void(std::function<void()>)>;

class ViewLink {
public:
    explicit ViewLink(std::uint64_t id) : id_(id) {}

    std::uint64_t id() const { return id_; }
    std::uint64_t page() const { return page_.load(); }
    // UI thread: the view has committed a new page; what was meant for the old one is dropped.
    std::uint64_t next_page() { return ++page_; }
    // UI thread: the view is gone.
    void close() { open_ = false; }
    bool shows(std::uint64_t page) const { return open_.load() && page_.load() == page; }

private:
    std::uint64_t id_;
    std::atomic<std::uint64_t> page_{1};
    std::atomic<bool> open_{true};
};

// Hands one call's answer to the view's page on the UI thread, if that page is still there.
class PageAnswerSink final : public AnswerSink {
public:
    using Answer = std::function<void(bool success, std::string json_text)>;

    PageAnswerSink(UiPost post, std::weak_ptr<ViewLink> view, std::uint64_t page, Answer answer)
        : post_(std::move(post)), view_(std::move(view)), page_(page), answer_(std::move(answer)) {}

    void deliver(bool success, std::string json_text) override {
        // The answer (and what it holds of the page) moves to the UI thread and ends there.
        post_([view = view_, page = page_, answer = std::move(answer_), success,
               text = std::move(json_text)]() mutable {
            auto link = view.lock();
            if (link && link->shows(page) && answer) answer(success, std::move(text));
        });
    }

private:
    UiPost post_;
    std::weak_ptr<ViewLink> view_;
    std::uint64_t page_;
    Answer answer_;
};

}  // namespace fw
