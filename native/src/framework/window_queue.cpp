/*
 * Carries out window operations on the UI thread, directly when sent from there and otherwise
 * through a queue that drain() empties in order. One mutex guards the queue and the ended flag. It
 * is released before apply_, wake_ or a promise is used, so an operation may itself send another.
 */
#include "framework/window_queue.h"

#include <string>

namespace fw {

WindowOpQueue::WindowOpQueue(Apply apply, Wake wake, std::thread::id ui_thread)
    : apply_(std::move(apply)), wake_(std::move(wake)), ui_thread_(ui_thread) {}

Result<WindowOpReply> WindowOpQueue::send(const WindowRef& window, WindowOp op) {
    const bool ui = on_ui_thread();
    if (ui && op.kind != WindowOpKind::Close) {
        {
            std::lock_guard lock(mutex_);
            if (ended_) return make_error(std::string(kLoopEnded));
        }
        return apply_(window, op);
    }

    const bool waits = !ui && op.kind == WindowOpKind::IsMaximized;
    std::future<Result<WindowOpReply>> reply;
    {
        std::lock_guard lock(mutex_);
        if (ended_) return make_error(std::string(kLoopEnded));
        Pending pending{window, std::move(op), std::nullopt};
        if (waits) {
            pending.reply.emplace();
            // The future is taken before the entry moves into the queue, where drain() may answer
            // it at once.
            reply = pending.reply->get_future();
        }
        queue_.push_back(std::move(pending));
    }
    wake_();
    if (!waits) return WindowOpReply{};
    return reply.get();
}

void WindowOpQueue::drain() {
    for (;;) {
        Pending next;
        {
            std::lock_guard lock(mutex_);
            // The lock is taken afresh for each entry, so operations queued while one runs are
            // still carried out in this call.
            if (queue_.empty() || ended_) return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        auto result = apply_(next.window, next.op);
        // Errors of operations nobody waits for are dropped, as the callers drop them too.
        if (next.reply) next.reply->set_value(std::move(result));
    }
}

void WindowOpQueue::shut_down() {
    std::deque<Pending> dropped;
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
        dropped.swap(queue_);
    }
    for (auto& p : dropped) {
        if (p.reply) p.reply->set_value(make_error(std::string(kLoopEnded)));
    }
}

}  // namespace fw
