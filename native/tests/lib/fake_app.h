// Stand-ins for the framework in command and start-up tests: an application with windows that
// records every operation, an answer sink, and a virtual clock and scheduler.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/app.h"
#include "framework/command.h"
#include "lib/handover.h"

namespace tiklon::lib::testing {

using namespace std::chrono_literals;

// Virtual time: spawned and delayed tasks run only when the test advances the clock, in due
// order, on the test's thread. Thread-safe, so that racing threads may spawn.
class VirtualTime final : public Clock, public Scheduler {
public:
    // Differs from Instant{}, so a recorded time that was never set cannot pass for the start.
    static Instant origin() { return Instant{} + 1000s; }

    Instant now() override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    // Does not run the task at once: it waits for the next advance, for which run_ready() is
    // enough.
    void spawn(fw::rt::Task task) override { run_after(0ns, std::move(task)); }
    // Blocking work is kept but never run; tests only count it.
    void spawn_blocking(fw::rt::Task fn) override {
        std::lock_guard lock(mutex_);
        blocking_.push_back(std::move(fn));
    }
    void run_after(std::chrono::nanoseconds delay, fw::rt::Task task) override {
        std::lock_guard lock(mutex_);
        // The sequence number settles ties, so tasks due at the same instant run in the order they
        // were queued.
        queue_.push_back({now_ + delay, next_++, std::move(task)});
    }

    // Runs every task due up to `t` (those they schedule too), then leaves the clock at `t`.
    void advance_to(Instant t) {
        for (;;) {
            fw::rt::Task task;
            {
                std::lock_guard lock(mutex_);
                // Searched afresh on each pass, because the task just run may have queued an
                // earlier one.
                auto due = std::min_element(queue_.begin(), queue_.end(), [](const auto& a, const auto& b) {
                    return a.at != b.at ? a.at < b.at : a.seq < b.seq;
                });
                // A task due exactly at `t` still runs. The clock never goes back here: with the
                // clock at 5 s, advancing to 3 s leaves it at 5 s.
                if (due == queue_.end() || due->at > t) {
                    now_ = std::max(now_, t);
                    return;
                }
                // The task sees its own due time as now, unless set_now has already moved past it:
                // one due at 3 s with the clock set to 4 s runs at 4 s.
                now_ = std::max(now_, due->at);
                task = std::move(due->task);
                queue_.erase(due);
            }
            // Run with the mutex released, since the task may call now() or run_after(), which
            // lock it again.
            task();
        }
    }
    void advance_by(std::chrono::nanoseconds d) { advance_to(now() + d); }
    void run_ready() { advance_by(0ns); }
    // Moves the clock without running anything, as if a report came in at that time.
    void set_now(Instant t) {
        std::lock_guard lock(mutex_);
        now_ = t;
    }

    std::size_t pending() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }
    std::size_t blocking_spawned() {
        std::lock_guard lock(mutex_);
        return blocking_.size();
    }

    // Both services point to this object, so it must outlive everything that uses them.
    StartupServices services() { return {this, this}; }

private:
    struct Entry {
        Instant at;
        std::uint64_t seq;
        fw::rt::Task task;
    };
    std::mutex mutex_;
    Instant now_ = origin();
    std::uint64_t next_ = 0;
    std::vector<Entry> queue_;
    std::vector<fw::rt::Task> blocking_;
};

class FakeWindow final : public fw::Window {
public:
    explicit FakeWindow(std::string label) : label_(std::move(label)) {}
    const std::string& label() const override { return label_; }

private:
    std::string label_;
};

// One attempted window operation. The time stays Instant{} when the application has no clock.
struct RecordedOp {
    std::string window;
    fw::WindowOpKind kind;
    std::string title;
    bool flag = false;
    Instant at{};
};

// An application with the two windows of the manifest. Close removes the window.
class FakeApp final : public fw::AppHandle {
public:
    // The clock is not owned: it may be null, and otherwise must outlive the application.
    explicit FakeApp(Clock* clock = nullptr) : clock_(clock) {
        open(std::string(kMainWindow));
        open(std::string(kSplashWindow));
    }

    void open(const std::string& label) {
        std::lock_guard lock(mutex_);
        windows_[label] = std::make_shared<FakeWindow>(label);
    }
    void remove(const std::string& label) {
        std::lock_guard lock(mutex_);
        windows_.erase(label);
    }
    // From then on operations are still recorded but answer with an error, and a Close no longer
    // removes its window.
    void fail_window_ops() { fail_ = true; }

    fw::WindowRef find_window(std::string_view label) override {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(std::string(label));
        return it == windows_.end() ? nullptr : it->second;
    }
    fw::Result<fw::WindowOpReply> send_window_op(const fw::WindowRef& window, fw::WindowOp op) override {
        // Read before locking, so that the clock's mutex is not taken while this one is held.
        const Instant at = clock_ ? clock_->now() : Instant{};
        std::lock_guard lock(mutex_);
        // Recorded before the failure check, so ops() and count() include operations that failed.
        ops_.push_back({window->label(), op.kind, op.title, op.flag, at});
        if (fail_) return fw::make_error("event loop closed");
        if (op.kind == fw::WindowOpKind::Close) windows_.erase(window->label());
        return fw::WindowOpReply{};
    }
    fw::Result<void> emit(std::string_view event, const fw::Json& payload) override {
        // Listeners are copied out and called without the lock, so they may use the application
        // themselves, even to listen for more.
        std::vector<std::function<void(const fw::Json&)>> hearing;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [name, listener] : listeners_) {
                if (name == event) hearing.push_back(listener);
            }
        }
        for (const auto& listener : hearing) listener(payload);
        return fw::ok();
    }
    std::uint64_t listen(std::string event, std::function<void(const fw::Json&)> listener) override {
        std::lock_guard lock(mutex_);
        listeners_.emplace_back(std::move(event), std::move(listener));
        // Ids are the running count, starting at 1, as listeners are not removed.
        return listeners_.size();
    }
    fw::Result<std::filesystem::path> app_data_dir() override { return fw::make_error("no data folder"); }
    fw::Result<std::filesystem::path> resource_dir() override { return fw::make_error("no resource folder"); }
    fw::ManagedStates& managed_states() override { return states_; }

    std::vector<RecordedOp> ops() {
        std::lock_guard lock(mutex_);
        return ops_;
    }
    std::size_t count(std::string_view window, fw::WindowOpKind kind) {
        auto all = ops();
        return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const RecordedOp& op) {
            return op.window == window && op.kind == kind;
        }));
    }

private:
    Clock* clock_;
    std::mutex mutex_;
    std::map<std::string, fw::WindowRef> windows_;
    std::vector<RecordedOp> ops_;
    std::vector<std::pair<std::string, std::function<void(const fw::Json&)>>> listeners_;
    bool fail_ = false;
    fw::ManagedStates states_;
};

// One delivered answer, with the thread that delivered it, so tests can tell whether a command
// answered from a task.
struct Answer {
    bool success = false;
    std::string json_text;
    std::thread::id thread;
};

// Collects every answer of a call.
class FakeSink final : public fw::AnswerSink {
public:
    void deliver(bool success, std::string json_text) override {
        std::lock_guard lock(mutex_);
        answers_.push_back({success, std::move(json_text), std::this_thread::get_id()});
        changed_.notify_all();
    }
    // The first answer; a call that has none after a generous wait fails the test.
    Answer wait_first() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 30s, [&] { return !answers_.empty(); });
        // The placeholder is not valid JSON, so it cannot equal an expected answer even where a
        // refusal is expected.
        return answers_.empty() ? Answer{false, "<no answer>", {}} : answers_.front();
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return answers_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Answer> answers_;
};

inline fw::CommandCall make_call(std::string name, fw::CommandBody body, fw::AppRef app,
                                 std::shared_ptr<FakeSink> sink) {
    fw::CommandCall call;
    // Copied here because the name is moved into the responder below.
    call.name = name;
    call.body = std::move(body);
    call.app = std::move(app);
    call.responder = std::make_shared<fw::Responder>(std::move(name), std::move(sink));
    return call;
}

}  // namespace tiklon::lib::testing
