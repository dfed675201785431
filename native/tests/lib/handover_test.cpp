/*
 * Checks when start-up changes from the splash window to the main one, and in which order the
 * windows are operated. Reports that the front end, the back end or a page is ready change one
 * shared SetupState, and the report that meets the last condition starts the switch, at once or by
 * a delayed task. The switch is seen only through the operations FakeApp records with their
 * virtual times. Delayed steps run only when a test advances the clock, so a test must advance
 * before it looks for them. Tests with tables build a new clock, application and state for each
 * case.
 */
#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "fake_app.h"
#include "lib/handover.h"

namespace tiklon::lib::testing {
namespace {

using Kind = fw::WindowOpKind;

// Holds one clock, application and state for the tests that play a single start-up. The state is
// also registered with the application, because backend_setup_task is given only the application
// and finds it there.
class Handover : public ::testing::Test {
protected:
    Handover() {
        shared_ = std::make_shared<SharedSetupState>(VirtualTime::origin());
        app_->managed_states().manage(shared_);
    }

    fw::Result<void> report(std::string_view task) { return set_complete(app_, *shared_, task, time_.services()); }
    void backend() { backend_setup_task(app_, time_.services()); }
    // Turns a time since start into an instant. This fits because each state here is created with
    // the clock's origin as its start.
    Instant at(std::chrono::nanoseconds since_start) { return VirtualTime::origin() + since_start; }
    // Returns a copy and releases the lock at once, so checks on it cannot block a later report.
    SetupState state() { return *shared_->lock(); }
    std::size_t shows() { return app_->count(kMainWindow, Kind::Show); }

    // Declared before the application, which keeps a pointer to it: members are built in this
    // order and destroyed in reverse.
    VirtualTime time_;
    std::shared_ptr<FakeApp> app_ = std::make_shared<FakeApp>(&time_);
    std::shared_ptr<SharedSetupState> shared_;
};

// When both reports are in, the switch waits for the rest of the 3 s since start, or none.
TEST_F(Handover, SwitchesNoSoonerThanThreeSecondsAfterStart) {
    struct Case {
        std::chrono::nanoseconds done;
        std::chrono::nanoseconds switched;
    };
    // The switch comes at the later of 3 s and the time of the second report. At 2999999999 ns one
    // nanosecond is still missing, so that case must wait as well.
    const Case cases[] = {
        {1200ms, 3s},
        {0ns, 3s},
        {2999999999ns, 3s},
        {3s, 3s},        // exactly 3 s counts as enough
        {4500ms, 4500ms},  // at once
    };
    for (const auto& c : cases) {
        VirtualTime time;
        auto app = std::make_shared<FakeApp>(&time);
        auto shared = std::make_shared<SharedSetupState>(VirtualTime::origin());
        app->managed_states().manage(shared);
        // Sets the time without running tasks, as both reports arrive at this moment.
        time.set_now(at(c.done));
        ASSERT_TRUE(set_complete(app, *shared, "frontend", time.services()));
        ASSERT_TRUE(set_complete(app, *shared, "backend", time.services()));
        time.advance_to(at(c.switched) - 1ns);
        // One nanosecond early, a delayed switch must not have shown anything. In the cases that
        // switch at once the clock is already past this point and stays there, so the one show is
        // expected.
        EXPECT_EQ(app->count(kMainWindow, Kind::Show), c.switched > c.done ? 0u : 1u) << c.done.count();
        time.advance_to(at(c.switched));
        ASSERT_EQ(app->count(kMainWindow, Kind::Show), 1u) << c.done.count();
        // Main's Show is the first operation of a switch, so its time is the time of the switch.
        EXPECT_EQ(app->ops().front().at, at(c.switched)) << c.done.count();
    }
}

TEST_F(Handover, SwitchOrderShowsMainBeforeTheSplashGoes) {
    // More than 3 s after start, so the switch needs no delayed task.
    time_.set_now(at(3500ms));
    ASSERT_TRUE(report("frontend"));
    backend();
    // The immediate switch ran inside the report that completed the pair.
    auto ops = app_->ops();
    ASSERT_EQ(ops.size(), 3u);
    // Only the close is delayed: the hide is recorded at 3500 ms and the close 50 ms later, at
    // 3550 ms. After 49 ms there must still be three operations.
    time_.advance_by(49ms);
    EXPECT_EQ(app_->ops().size(), 3u);
    time_.advance_by(1ms);
    ops = app_->ops();
    ASSERT_EQ(ops.size(), 4u);
    const std::pair<std::string, Kind> expected[] = {
        {"main", Kind::Show}, {"main", Kind::SetFocus}, {"splashscreen", Kind::Hide}, {"splashscreen", Kind::Close}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ops[i].window, expected[i].first) << i;
        EXPECT_EQ(ops[i].kind, expected[i].second) << i;
    }
    EXPECT_EQ(ops[2].at, at(3500ms));
    EXPECT_EQ(ops[3].at, at(3550ms));
    EXPECT_EQ(app_->find_window(kSplashWindow), nullptr);
}

TEST_F(Handover, WhicheverReportCompletesThePairSwitches) {
    time_.set_now(at(500ms));
    ASSERT_TRUE(report("frontend"));
    EXPECT_TRUE(state().frontend_done);
    EXPECT_FALSE(state().switched_to_main);
    time_.advance_by(1s);
    // At 1.5 s only the front end has reported, and time alone does not complete the pair.
    EXPECT_EQ(shows(), 0u);
    backend();
    // The flag is set when the switch is decided, here at 1.5 s, and not when main is shown at 3
    // s. This keeps later reports from starting another switch in between.
    EXPECT_TRUE(state().switched_to_main);
    time_.advance_to(at(3s));
    EXPECT_EQ(shows(), 1u);
}

TEST_F(Handover, RepeatedReportsSwitchOnce) {
    time_.set_now(at(4s));
    ASSERT_TRUE(report("frontend"));
    ASSERT_TRUE(report("frontend"));
    // The page may send "backend" itself; the back end's own report then changes nothing.
    ASSERT_TRUE(report("backend"));
    backend();
    ASSERT_TRUE(report("frontend"));
    // Leaves time for the delayed close, and for a second switch to show itself if there were one.
    time_.advance_by(1s);
    EXPECT_EQ(shows(), 1u);
    EXPECT_EQ(app_->count(kSplashWindow, Kind::Hide), 1u);
    EXPECT_EQ(app_->count(kSplashWindow, Kind::Close), 1u);
}

TEST_F(Handover, RefusesOtherTaskNamesUnchanged) {
    // Names are compared exactly, and the refusal repeats the name as it was sent, spaces
    // included.
    for (std::string task : {"Frontend", " frontend", "frontend ", "BACKEND", "", "front"}) {
        auto answer = report(task);
        ASSERT_FALSE(answer) << task;
        EXPECT_EQ(answer.error(), "Invalid task: " + task);
    }
    auto s = state();
    EXPECT_FALSE(s.frontend_done);
    EXPECT_FALSE(s.backend_done);
    EXPECT_FALSE(s.switched_to_main);
}

TEST_F(Handover, MissingWindowsAreSkipped) {
    struct Case {
        const char* missing;
        std::vector<std::pair<std::string, Kind>> ops;
    };
    const Case cases[] = {
        {"splashscreen", {{"main", Kind::Show}, {"main", Kind::SetFocus}}},
        {"main", {{"splashscreen", Kind::Hide}, {"splashscreen", Kind::Close}}},
    };
    for (const auto& c : cases) {
        VirtualTime time;
        auto app = std::make_shared<FakeApp>(&time);
        app->remove(c.missing);
        time.set_now(at(5s));
        // Called directly, without reports, so that only the handling of the windows is tested.
        switch_to_main_window(app, time.services());
        time.advance_by(1s);
        auto ops = app->ops();
        // Must hold before the loop below, which uses the same index for both lists.
        ASSERT_EQ(ops.size(), c.ops.size()) << c.missing;
        for (std::size_t i = 0; i < ops.size(); ++i) {
            EXPECT_EQ(ops[i].window, c.ops[i].first);
            EXPECT_EQ(ops[i].kind, c.ops[i].second);
        }
        EXPECT_EQ(time.pending(), 0u);
    }
}

TEST_F(Handover, SplashClosedMeanwhileIsNotClosedAgain) {
    time_.set_now(at(5s));
    switch_to_main_window(app_, time_.services());
    // The splash goes after it was hidden but before its close is due. The delayed step must look
    // the window up again and send nothing when it is gone.
    app_->remove(std::string(kSplashWindow));
    time_.advance_by(50ms);
    EXPECT_EQ(app_->count(kSplashWindow, Kind::Close), 0u);
}

TEST_F(Handover, FailedWindowOperationsAreDropped) {
    app_->fail_window_ops();
    time_.set_now(at(5s));
    ASSERT_TRUE(report("frontend"));
    ASSERT_TRUE(report("backend"));
    time_.advance_by(1s);
    // All four steps are tried although each one fails, and the reports above still succeed: a
    // window error neither stops the switch nor reaches the page.
    EXPECT_EQ(app_->ops().size(), 4u);
}

TEST_F(Handover, BackendTaskStartsTheFontWarmUpWithoutWaiting) {
    backend();
    // VirtualTime only stores blocking work, so the warm-up has not run here. That the back end is
    // marked done all the same shows that the task does not wait for it.
    EXPECT_EQ(time_.blocking_spawned(), 1u);
    EXPECT_TRUE(state().backend_done);
    EXPECT_FALSE(state().frontend_done);

    // Without a managed state the task still starts the warm-up and ends quietly.
    VirtualTime time;
    auto bare = std::make_shared<FakeApp>(&time);
    backend_setup_task(bare, time.services());
    EXPECT_EQ(time.blocking_spawned(), 1u);
    EXPECT_TRUE(bare->ops().empty());
}

TEST_F(Handover, AFailureInsideTheLockPoisonsIt) {
    try {
        // The exception destroys this guard while the lock is held, which is what poisons the
        // state.
        auto held = shared_->lock();
        throw std::runtime_error("task failed while holding the state");
    } catch (const std::runtime_error&) {
    }
    auto answer = report("frontend");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "poisoned lock: another task failed inside");
    backend();
    // A poisoned lock can still be taken and read. Both flags are unset, so neither the refused
    // report nor the back end's task wrote to the state.
    auto s = shared_->lock();
    EXPECT_TRUE(s.poisoned());
    EXPECT_FALSE(s->frontend_done);
    EXPECT_FALSE(s->backend_done);
}

// With a splash showing, the switch also waits for its page's first frame, and then a second more.
TEST_F(Handover, WaitsForTheSplashPageToBeDrawnAndSeen) {
    struct Case {
        std::chrono::nanoseconds drawn;
        std::chrono::nanoseconds switched;
    };
    // The switch comes at the later of 3 s and one second after the drawing: 800 ms gives 1.8 s,
    // so 3 s decides; 2500 ms gives 3.5 s; 6 s gives 7 s.
    const Case cases[] = {
        {800ms, 3s},      // drawn in good time: the 3 s rule alone
        {2500ms, 3500ms}, // drawn late: a second on screen
        {6s, 7s},         // drawn after both reports
    };
    for (const auto& c : cases) {
        VirtualTime time;
        auto app = std::make_shared<FakeApp>(&time);
        auto shared = std::make_shared<SharedSetupState>(VirtualTime::origin());
        // Must be set before the reports. Where it stays false, as in the tests above, the switch
        // does not wait for a splash page.
        shared->lock()->splash_pending = true;
        time.set_now(at(1s));
        ASSERT_TRUE(set_complete(app, *shared, "frontend", time.services()));
        ASSERT_TRUE(set_complete(app, *shared, "backend", time.services()));
        // In the last case this passes the 3 s mark with both reports in, and the missing drawing
        // alone must hold the switch back.
        time.advance_to(at(c.drawn));
        page_drawn(app, *shared, kSplashWindow, time.services());
        page_drawn(app, *shared, kSplashWindow, time.services());  // a second notice changes nothing
        time.advance_to(at(c.switched) - 1ns);
        EXPECT_EQ(app->count(kMainWindow, Kind::Show), 0u) << c.drawn.count();
        time.advance_to(at(c.switched) + 1s);
        EXPECT_EQ(app->count(kMainWindow, Kind::Show), 1u) << c.drawn.count();
        EXPECT_EQ(app->ops().front().at, at(c.switched)) << c.drawn.count();
    }
}

// With main's page drawing off screen, the switch also waits for it: main then comes up drawn.
TEST_F(Handover, WaitsForMainsPageToBeDrawn) {
    struct Case {
        std::string_view label;  // the one notice
        std::chrono::nanoseconds drawn;
        std::optional<std::chrono::nanoseconds> switched;
    };
    // Unlike the splash, main needs no extra second after drawing, so 5 s gives 5 s. An empty time
    // means no switch: a notice from another window does not count, and main is still not shown at
    // 10 s.
    const Case cases[] = {
        {kMainWindow, 1500ms, 3s},   // drawn in good time: the 3 s rule alone
        {kMainWindow, 5s, 5s},       // drawn late: at once
        {kSplashWindow, 1s, {}},     // another window's page
        {"other", 1s, {}},
    };
    for (const auto& c : cases) {
        VirtualTime time;
        auto app = std::make_shared<FakeApp>(&time);
        auto shared = std::make_shared<SharedSetupState>(VirtualTime::origin());
        shared->lock()->main_pending = true;
        time.set_now(at(1s));
        ASSERT_TRUE(set_complete(app, *shared, "frontend", time.services()));
        ASSERT_TRUE(set_complete(app, *shared, "backend", time.services()));
        time.advance_to(at(c.drawn));
        page_drawn(app, *shared, c.label, time.services());
        page_drawn(app, *shared, c.label, time.services());  // a second notice changes nothing
        time.advance_to(at(10s));
        ASSERT_EQ(app->count(kMainWindow, Kind::Show), c.switched ? 1u : 0u) << c.label << " " << c.drawn.count();
        if (c.switched) {
            EXPECT_EQ(app->ops().front().at, at(*c.switched)) << c.drawn.count();
        }
    }
}

// With set-up listening for main on the screen, the splash stays over main until main is shown
// (or a second longer at most), then goes as ever: hidden, and closed 50 ms later.
TEST_F(Handover, SplashGoesOnceMainIsOnTheScreen) {
    struct Case {
        std::optional<std::chrono::nanoseconds> shown;  // main reported on the screen, since start
        std::string_view label;
        std::chrono::nanoseconds hidden;
    };
    // Both reports come at 3500 ms, so that is the time of the switch. The splash is hidden when
    // main is reported shown, but no later than 3500 + 1000 = 4500 ms.
    const Case cases[] = {
        {3600ms, kMainWindow, 3600ms},
        {{}, kMainWindow, 4500ms},        // never: a second after the switch
        {3600ms, kSplashWindow, 4500ms},  // another window's
        {2s, kMainWindow, 3500ms},        // already (a second start showed it): at once
    };
    for (const auto& c : cases) {
        VirtualTime time;
        auto app = std::make_shared<FakeApp>(&time);
        auto shared = std::make_shared<SharedSetupState>(VirtualTime::origin());
        app->managed_states().manage(shared);
        {
            auto state = shared->lock();
            // With the page already drawn, the switch depends on the reports alone. In the tests
            // that leave both flags false, the splash is hidden within the switch itself.
            state->main_pending = state->main_drawn = true;
        }
        if (c.shown && *c.shown < 3500ms) {  // before the switch
            time.set_now(at(*c.shown));
            window_shown(app, *shared, c.label, time.services());
        }
        time.set_now(at(3500ms));
        ASSERT_TRUE(set_complete(app, *shared, "frontend", time.services()));
        ASSERT_TRUE(set_complete(app, *shared, "backend", time.services()));
        // Main has the focus from the switch on, even while the splash still covers it.
        EXPECT_EQ(app->count(kMainWindow, Kind::SetFocus), 1u);
        // The splash must still be up just before the report. A report from another window must
        // change nothing, so in that case the hide comes at 4500 ms.
        if (c.shown && *c.shown >= 3500ms) {
            time.advance_to(at(*c.shown) - 1ns);
            EXPECT_EQ(app->count(kSplashWindow, Kind::Hide), 0u) << c.hidden.count();
            time.advance_to(at(*c.shown));
            window_shown(app, *shared, c.label, time.services());
        }
        // Applies to the two cases that end at 4500 ms. In the others the clock has already
        // reached the time of the hide.
        if (at(c.hidden) > time.now()) {
            time.advance_to(at(c.hidden) - 1ns);
            EXPECT_EQ(app->count(kSplashWindow, Kind::Hide), 0u) << c.hidden.count();
        }
        time.advance_to(at(c.hidden));
        ASSERT_EQ(app->count(kSplashWindow, Kind::Hide), 1u) << c.hidden.count();
        window_shown(app, *shared, kMainWindow, time.services());  // later reports change nothing
        time.advance_by(10s);
        const auto ops = app->ops();
        ASSERT_EQ(ops.size(), 4u) << c.hidden.count();
        EXPECT_EQ(ops[2].at, at(c.hidden));
        EXPECT_EQ(ops[3].kind, Kind::Close);
        // The delay counts from the hide and not from the switch, so a splash hidden at 4500 ms is
        // closed at 4550 ms.
        EXPECT_EQ(ops[3].at, at(c.hidden) + kSplashCloseDelay);
    }
}

// A page that never says it is ready (or a page that never draws) cannot keep the splash up.
TEST_F(Handover, TimeoutHandsOverOnceWhateverIsMissing) {
    {
        auto state = shared_->lock();
        // With only the back end reporting, three conditions stay open, and the message below must
        // name those three in this order.
        state->splash_pending = state->main_pending = true;
    }
    ASSERT_TRUE(report("backend"));
    time_.set_now(at(kHandoverTimeout));
    ::testing::internal::CaptureStderr();
    hand_over_after_timeout(app_, *shared_, time_.services());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "start-up: showing the main window after 20 s without the front end, the splash page's first frame, "
              "main's first frame\n");
    ASSERT_TRUE(report("frontend"));  // late reports and a second time-out change nothing
    page_drawn(app_, *shared_, kSplashWindow, time_.services());
    page_drawn(app_, *shared_, kMainWindow, time_.services());
    hand_over_after_timeout(app_, *shared_, time_.services());
    // Goes past the longest time the splash may cover main, so that its hide and its delayed close
    // have both run before they are counted.
    time_.advance_by(kSplashOverMainAtMost + 1s);  // main never said it was shown
    EXPECT_EQ(shows(), 1u);
    EXPECT_EQ(app_->count(kSplashWindow, Kind::Hide), 1u);
    EXPECT_EQ(app_->count(kSplashWindow, Kind::Close), 1u);

    // After a switch in time, the time-out does nothing.
    VirtualTime time;
    auto app = std::make_shared<FakeApp>(&time);
    SharedSetupState shared(VirtualTime::origin());
    time.set_now(at(4s));
    ASSERT_TRUE(set_complete(app, shared, "frontend", time.services()));
    ASSERT_TRUE(set_complete(app, shared, "backend", time.services()));
    // The reports at 4 s have already switched, so the count of shows must stay at one.
    hand_over_after_timeout(app, shared, time.services());
    EXPECT_EQ(app->count(kMainWindow, Kind::Show), 1u);

    // A poisoned state still hands over.
    VirtualTime later;
    auto poisoned_app = std::make_shared<FakeApp>(&later);
    SharedSetupState poisoned(VirtualTime::origin());
    try {
        auto held = poisoned.lock();
        throw std::runtime_error("failed inside");
    } catch (const std::runtime_error&) {
    }
    ::testing::internal::CaptureStderr();
    // This clock still stands at the start, yet main is shown at once: the function does not check
    // how much time has passed, so its caller must call it at the right moment.
    hand_over_after_timeout(poisoned_app, poisoned, later.services());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(poisoned_app->count(kMainWindow, Kind::Show), 1u);
}

TEST_F(Handover, RacingReportsSwitchExactlyOnce) {
    for (int round = 0; round < 20; ++round) {
        VirtualTime time;
        auto app = std::make_shared<FakeApp>(&time);
        auto shared = std::make_shared<SharedSetupState>(VirtualTime::origin());
        app->managed_states().manage(shared);
        // Past the 3 s, so the thread that completes the pair switches at once, while the others
        // are still reporting.
        time.set_now(at(10s));
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < 16; ++i) {
            // The index is captured by value, since the loop goes on changing it while the threads
            // run.
            threads.emplace_back([&, i] {
                while (!go) std::this_thread::yield();
                // Of the 16 threads, 0, 4, 8 and 12 run the back end's task, the eight odd ones
                // report the front end, and 2, 6, 10 and 14 report the back end by name.
                if (i % 4 == 0) {
                    backend_setup_task(app, time.services());
                } else {
                    (void)set_complete(app, *shared, i % 2 ? "frontend" : "backend", time.services());
                }
            });
        }
        // The threads spin until this is set, so that their reports overlap as much as possible.
        go = true;
        for (auto& t : threads) t.join();
        // Runs the delayed close on this thread, after all reports are in. A second switch would
        // show main twice.
        time.advance_by(1s);
        ASSERT_EQ(app->count(kMainWindow, Kind::Show), 1u) << round;
        ASSERT_EQ(app->count(kSplashWindow, Kind::Close), 1u) << round;
    }
}

}  // namespace
}  // namespace tiklon::lib::testing
