/*
 * Checks the order, the waiting and the shut-down of a queue of window operations. The queue gets
 * two callbacks: one carries out an operation, the other is called when something has been queued
 * and the UI thread should drain. FakeLoop supplies both and runs a thread that sleeps until
 * woken, so an operation goes from send to wake, to drain and into apply, whose log shows the
 * order of execution. The first test does without the loop: it builds the queue on the sending
 * thread and drains it by hand.
 */
#include "framework/window_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "recording_sink.h"

namespace fw {
namespace {

std::string name(const WindowOp& op) {
    switch (op.kind) {
        case WindowOpKind::Show: return "show";
        case WindowOpKind::Hide: return "hide";
        case WindowOpKind::Close: return "close";
        case WindowOpKind::SetFocus: return "focus";
        case WindowOpKind::Minimize: return "minimize";
        case WindowOpKind::Maximize: return "maximize";
        case WindowOpKind::Unmaximize: return "unmaximize";
        case WindowOpKind::IsMaximized: return "is_maximized";
        case WindowOpKind::SetTitle: return "title:" + op.title;
        case WindowOpKind::SetDecorations: return op.flag ? "decorations:on" : "decorations:off";
    }
    return "?";
}

// A UI thread of our own: it drains whenever woken, like the event loop would.
class FakeLoop {
public:
    // A default thread id belongs to no running thread, so every send in these tests counts as
    // coming from elsewhere and is queued, even one from the test's own thread.
    FakeLoop()
        : queue_([this](const WindowRef& w, const WindowOp& op) { return apply(w, op); }, [this] { wake(); },
                 std::thread::id{}) {}

    // The thread uses the members, so it has to be joined before they are destroyed.
    ~FakeLoop() { stop(); }

    // Starts the UI thread; `queue_` was built for it, so hand its id over first.
    void start() {
        ui_ = std::thread([this] {
            std::unique_lock lock(m_);
            for (;;) {
                // The flag decides, not the notification, so a wake that comes before this wait is
                // not lost.
                cv_.wait(lock, [this] { return woken_ || stopping_; });
                // Stopping wins over a pending wake: what is still queued then is not drained.
                if (stopping_) return;
                // Cleared before the drain, so that a wake during it sets the flag again and leads
                // to another pass.
                woken_ = false;
                // wake() takes the same mutex. Were it held while an operation blocks, a sender
                // would block too and sender.join() below would not return.
                lock.unlock();
                queue_.drain();
                lock.lock();
            }
        });
    }
    void stop() {
        {
            std::lock_guard lock(m_);
            stopping_ = true;
        }
        cv_.notify_all();
        // No thread exists if start() was not called, as in the last test.
        if (ui_.joinable()) ui_.join();
    }

    Result<WindowOpReply> apply(const WindowRef& w, const WindowOp& op) {
        // Called before the log is locked, so log() stays usable while an operation is held. Set
        // it before start(), since the UI thread reads it without a lock.
        if (hold_) hold_();
        std::lock_guard lock(log_mutex_);
        log_.push_back(w->label() + " " + name(op));
        if (op.kind == WindowOpKind::Maximize) maximized_ = true;
        if (op.kind == WindowOpKind::Unmaximize) maximized_ = false;
        // Answers with what the last Maximize or Unmaximize left behind, so the reply also depends
        // on the order of execution.
        if (op.kind == WindowOpKind::IsMaximized) return WindowOpReply{maximized_};
        return WindowOpReply{};
    }
    void wake() {
        {
            std::lock_guard lock(m_);
            woken_ = true;
        }
        cv_.notify_all();
        // Counted after the flag is set, so a test that sees the count knows the wake has been
        // recorded.
        wakes_++;
    }
    std::vector<std::string> log() {
        std::lock_guard lock(log_mutex_);
        return log_;
    }

    WindowOpQueue queue_;
    std::function<void()> hold_;
    std::atomic<int> wakes_{0};

private:
    std::thread ui_;
    std::mutex m_, log_mutex_;
    std::condition_variable cv_;
    bool woken_ = false, stopping_ = false;
    std::vector<std::string> log_;
    bool maximized_ = false;
};

// The close is sent second but runs last: it is put off until drain(), and it alone causes a wake.
// The other three have run by the time their send returns.
TEST(WindowQueue, OnTheUiThreadRunsAtOnceExceptClose) {
    std::vector<std::string> log;
    int wakes = 0;
    WindowOpQueue queue(
        [&](const WindowRef& w, const WindowOp& op) {
            log.push_back(w->label() + " " + name(op));
            return Result<WindowOpReply>(op.kind == WindowOpKind::IsMaximized ? WindowOpReply{true} : WindowOpReply{});
        },
        [&] { ++wakes; });
    auto main = test::window("main");
    auto splash = test::window("splashscreen");

    ASSERT_TRUE(queue.send(main, WindowOp::set_decorations(false)));
    ASSERT_TRUE(queue.send(splash, WindowOp::close()));
    ASSERT_TRUE(queue.send(main, WindowOp::set_title("Label Designer")));
    auto reply = queue.send(main, WindowOp::is_maximized());
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, WindowOpReply{true});
    EXPECT_EQ(log, (std::vector<std::string>{"main decorations:off", "main title:Label Designer", "main is_maximized"}));
    EXPECT_EQ(wakes, 1);

    queue.drain();
    EXPECT_EQ(log.back(), "splashscreen close");
}

TEST(WindowQueue, FromOtherThreadsQueuedInOrderAndNotWaitedFor) {
    FakeLoop loop;
    // Hold the UI thread inside the first operation so the sender provably does not wait.
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> first{true};
    loop.hold_ = [&] {
        // exchange returns the old value, so the first operation waits here and later ones pass.
        if (first.exchange(false)) released.wait();
    };
    loop.start();
    auto main = test::window("main");

    std::vector<WindowOp> ops{WindowOp::show(), WindowOp::set_focus(), WindowOp::hide(), WindowOp::close(),
                              WindowOp::minimize()};
    std::thread sender([&] {
        for (const auto& op : ops) {
            auto r = loop.queue_.send(main, op);
            EXPECT_TRUE(r);
            // Success with an empty reply means the operation was accepted, not that it has run.
            EXPECT_FALSE(r->has_value());
        }
    });
    sender.join();  // returns while the UI thread is still held
    release.set_value();

    // IsMaximized waits for its reply, after everything queued before it.
    std::thread asker([&] {
        EXPECT_TRUE(loop.queue_.send(main, WindowOp::maximize()));
        auto r = loop.queue_.send(main, WindowOp::is_maximized());
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, WindowOpReply{true});
    });
    asker.join();
    EXPECT_EQ(loop.log(), (std::vector<std::string>{"main show", "main focus", "main hide", "main close",
                                                    "main minimize", "main maximize", "main is_maximized"}));
}

// With no thread to drain the queue, the question stays unanswered until shut_down() ends the wait
// with an error.
TEST(WindowQueue, FailsOnlyOnceTheLoopHasEnded) {
    FakeLoop loop;
    auto main = test::window("main");
    // Not started: queued operations succeed until the loop ends.
    EXPECT_TRUE(loop.queue_.send(main, WindowOp::show()));

    std::promise<Result<WindowOpReply>> waiting;
    std::thread asker([&] { waiting.set_value(loop.queue_.send(main, WindowOp::is_maximized())); });
    while (loop.wakes_ < 2) std::this_thread::yield();
    // The second wake comes from the asker's send, so the shut-down meets a question that is
    // already queued.
    loop.queue_.shut_down();
    asker.join();
    auto r = waiting.get_future().get();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), WindowOpQueue::kLoopEnded);

    for (auto op : {WindowOp::show(), WindowOp::close(), WindowOp::is_maximized()}) {
        auto later = loop.queue_.send(main, op);
        ASSERT_FALSE(later);
        EXPECT_EQ(later.error(), WindowOpQueue::kLoopEnded);
    }
    loop.queue_.drain();
    EXPECT_TRUE(loop.log().empty());  // nothing queued ran after the end
}

}  // namespace
}  // namespace fw
