// The process-wide async runtime: workers for tasks, a blocking pool, timers.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace fw::rt {

using Task = std::function<void()>;

// Runs `task` on the worker pool (created on first use); nothing waits for it.
void spawn_task(Task task);

// Runs `fn` on the blocking pool.
void spawn_blocking(Task fn);

// Runs `task` on the one thread that runs these tasks, after every task spawned so before it: for
// work that must see what earlier calls did (the label store's commands, in their order of arrival).
void spawn_in_order(Task task);

// Runs `fn` on the blocking pool; the future may be awaited or dropped.
template <class F>
auto spawn_blocking_task(F fn) -> std::future<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto job = std::make_shared<std::packaged_task<R()>>(std::move(fn));
    auto future = job->get_future();
    spawn_blocking([job] { (*job)(); });
    return future;
}

// Runs `task` on a worker once `delay` has passed.
void run_after(std::chrono::nanoseconds delay, Task task);

// Suspends the calling task for at least `d`.
void sleep_for(std::chrono::nanoseconds d);

}  // namespace fw::rt
