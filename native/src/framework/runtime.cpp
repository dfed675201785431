#include "framework/runtime.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <thread>

#include <asio.hpp>

namespace fw::rt {
namespace {

struct Runtime {
    static unsigned worker_count() { return std::max(2u, std::thread::hardware_concurrency()); }

    asio::thread_pool workers{worker_count()};
    // Blocking work (print jobs, printer queries, font scans) must never hold up the task workers.
    asio::thread_pool blocking{std::max(4u, worker_count())};
    // One thread: tasks run one at a time, in the order they were spawned.
    asio::thread_pool in_order{1};
};

// Created on first use and never destroyed: a task may still be running while the process exits.
Runtime& runtime() {
    static Runtime* instance = new Runtime;
    return *instance;
}

// An exception escaping a pool thread would end the process; report it and carry on.
void run_guarded(const Task& task) {
    try {
        task();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "task failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "task failed\n");
    }
}

}  // namespace

void spawn_task(Task task) {
    asio::post(runtime().workers, [task = std::move(task)] { run_guarded(task); });
}

void spawn_blocking(Task fn) {
    asio::post(runtime().blocking, [fn = std::move(fn)] { run_guarded(fn); });
}

void spawn_in_order(Task task) {
    asio::post(runtime().in_order, [task = std::move(task)] { run_guarded(task); });
}

void run_after(std::chrono::nanoseconds delay, Task task) {
    auto timer = std::make_shared<asio::steady_timer>(runtime().workers.get_executor(),
                                                      std::chrono::duration_cast<asio::steady_timer::duration>(delay));
    timer->async_wait([timer, task = std::move(task)](const asio::error_code&) { run_guarded(task); });
}

void sleep_for(std::chrono::nanoseconds d) {
    // Tasks run on threads of their own, so sleeping the thread suspends exactly this task.
    std::this_thread::sleep_for(d);
}

}  // namespace fw::rt
