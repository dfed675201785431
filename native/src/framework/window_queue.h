// Carries window operations to the UI thread by the rules of AppHandle::send_window_op: on the UI
// thread at once (Close always queued); from other threads queued in order and not waited for,
// except IsMaximized, whose sender waits for the reply; failure only once the loop has ended.
#pragma once

#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "framework/result.h"
#include "framework/window.h"

namespace fw {

class WindowOpQueue {
public:
    // Carries out one operation; runs on the UI thread only.
    using Apply = std::function<Result<WindowOpReply>(const WindowRef&, const WindowOp&)>;
    // Asks the UI loop to call drain() soon; called from any thread, possibly many times.
    using Wake = std::function<void()>;

    static constexpr std::string_view kLoopEnded = "the event loop has ended";

    WindowOpQueue(Apply apply, Wake wake, std::thread::id ui_thread = std::this_thread::get_id());

    Result<WindowOpReply> send(const WindowRef& window, WindowOp op);

    // UI thread: carries out everything queued so far, in order.
    void drain();
    // UI thread, once the loop has ended: later sends fail and waiting senders get the failure.
    void shut_down();

    bool on_ui_thread() const { return std::this_thread::get_id() == ui_thread_; }

private:
    struct Pending {
        WindowRef window;
        WindowOp op;
        std::optional<std::promise<Result<WindowOpReply>>> reply;  // only IsMaximized from elsewhere
    };

    Apply apply_;
    Wake wake_;
    std::thread::id ui_thread_;
    std::mutex mutex_;
    std::deque<Pending> queue_;
    bool ended_ = false;
};

}  // namespace fw
