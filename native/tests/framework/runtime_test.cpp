#include "framework/runtime.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

namespace fw {
namespace {

TEST(Runtime, PoolsAndTimersRunTheirWork) {
    auto blocking = rt::spawn_blocking_task([] { return std::this_thread::get_id(); });
    EXPECT_NE(blocking.get(), std::this_thread::get_id());

    std::promise<std::thread::id> task, later;
    rt::spawn_task([&] { task.set_value(std::this_thread::get_id()); });
    EXPECT_NE(task.get_future().get(), std::this_thread::get_id());
    rt::run_after(std::chrono::milliseconds(20), [&] { later.set_value(std::this_thread::get_id()); });
    EXPECT_NE(later.get_future().get(), std::this_thread::get_id());

    // A throwing task does not take the pool down.
    rt::spawn_task([] { throw std::runtime_error("x"); });
    EXPECT_EQ(rt::spawn_blocking_task([] { return 7; }).get(), 7);
}

}  // namespace
}  // namespace fw
