/*
 * Checks the application's start: the set-up hook, the hand-over from splash to main window, the
 * second-instance hook and the thread that builds the context. The hooks act on a fake application
 * that records window operations, and time is virtual, so waits of many seconds pass at once and
 * at exact moments. The shared set-up state must be managed by the application before on_setup is
 * called, since the hook gets it from there. Tests then move the clock or emit window events and
 * look at the recorded operations.
 */
#include <pthread.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_app.h"
#include "framework/events.h"
#include "lib/startup.h"

namespace tiklon::lib::testing {
namespace {

using Kind = fw::WindowOpKind;
using namespace std::chrono_literals;

TEST(StartupOnSetup, DropsMainsFrameSetsItsTitleAndStartsTheBackEnd) {
    VirtualTime time;
    auto app = std::make_shared<FakeApp>(&time);
    // The start time is given to the state here, apart from the clock, so a test can run the hook
    // later than the start.
    auto shared = std::make_shared<SharedSetupState>(VirtualTime::origin());
    app->managed_states().manage(shared);

    ASSERT_TRUE(on_setup(app, time.services()));
    auto ops = app->ops();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].window, "main");
    EXPECT_EQ(ops[0].kind, Kind::SetDecorations);
    EXPECT_FALSE(ops[0].flag);
    EXPECT_EQ(ops[1].kind, Kind::SetTitle);
    EXPECT_EQ(ops[1].title, "Label Designer");
    // The back-end task is started, not run inside the hook.
    EXPECT_FALSE(shared->lock()->backend_done);
    // Queued work runs when the test asks for it, which makes the moment before the back end
    // finishes observable. The back end is expected to use one blocking task.
    time.run_ready();
    EXPECT_TRUE(shared->lock()->backend_done);
    EXPECT_EQ(time.blocking_spawned(), 1u);
}

// A missing main window is no error for the hook: it succeeds, sends no window operation and still
// starts the back end.
TEST(StartupOnSetup, WithoutMainStillStartsTheBackEnd) {
    VirtualTime time;
    auto app = std::make_shared<FakeApp>(&time);
    app->remove("main");
    auto shared = std::make_shared<SharedSetupState>(VirtualTime::origin());
    app->managed_states().manage(shared);
    ASSERT_TRUE(on_setup(app, time.services()));
    EXPECT_TRUE(app->ops().empty());
    time.run_ready();
    EXPECT_TRUE(shared->lock()->backend_done);
}

// Set-up arms the hand-over: it waits for the pages of the splash and of main to be drawn, heard
// as the windows' events, and gives up waiting 20 s after start.
TEST(StartupOnSetup, ArmsThePageWaitsAndTheTimeout) {
    struct Case {
        std::vector<std::string> drawn;  // the windows whose pages say so
        bool in_time;
    };
    // Both pages are needed and their order does not matter. An event from a window with another
    // label does not stand in for main.
    const Case cases[] = {
        {{"main", "splashscreen"}, true},
        {{"splashscreen", "main"}, true},
        {{"main"}, false},
        {{"splashscreen"}, false},
        {{"other", "splashscreen"}, false},
    };
    for (const auto& c : cases) {
        VirtualTime time;
        auto app = std::make_shared<FakeApp>(&time);
        auto shared = std::make_shared<SharedSetupState>(VirtualTime::origin());
        app->managed_states().manage(shared);
        // The hook runs 500 ms after the start, but the limit counts from the start: the window
        // must be shown at 20 s, not at 20.5 s.
        time.set_now(VirtualTime::origin() + 500ms);
        ASSERT_TRUE(on_setup(app, time.services()));
        ASSERT_TRUE(set_complete(app, *shared, "frontend", time.services()));
        // At 4.5 s both halves of the set-up are done, so the missing drawn events are what still
        // holds main back.
        time.advance_by(4s);
        EXPECT_EQ(app->count(kMainWindow, Kind::Show), 0u) << "no page has been drawn";
        for (const auto& label : c.drawn) (void)app->emit(fw::kDrawnEvent, fw::Json{{"label", label}});
        ::testing::internal::CaptureStderr();
        time.advance_to(VirtualTime::origin() + 19s);
        EXPECT_EQ(app->count(kMainWindow, Kind::Show), c.in_time ? 1u : 0u) << c.drawn.size();
        time.advance_to(VirtualTime::origin() + 20s);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // At 20 s main has been shown once in each case. The time limit brings it up when a page
        // stayed silent, and does not show it a second time when both had answered. Something is
        // written to stderr only when the wait was cut short.
        EXPECT_EQ(app->count(kMainWindow, Kind::Show), 1u);
        EXPECT_EQ(said.empty(), c.in_time) << said;
    }
}

// Set-up hears main come on the screen: the splash, kept over main at the switch, goes then.
TEST(StartupOnSetup, LetsTheSplashGoOnceMainIsShown) {
    VirtualTime time;
    auto app = std::make_shared<FakeApp>(&time);
    auto shared = std::make_shared<SharedSetupState>(VirtualTime::origin());
    app->managed_states().manage(shared);
    time.set_now(VirtualTime::origin() + 500ms);
    ASSERT_TRUE(on_setup(app, time.services()));
    ASSERT_TRUE(set_complete(app, *shared, "frontend", time.services()));
    for (const auto* label : {"main", "splashscreen"}) (void)app->emit(fw::kDrawnEvent, fw::Json{{"label", label}});
    time.advance_to(VirtualTime::origin() + 3s);
    // Main has been told to show, but the splash is not hidden yet: sending the operation is not
    // taken as proof that the window is on the screen.
    EXPECT_EQ(app->count(kMainWindow, Kind::Show), 1u);
    EXPECT_EQ(app->count(kSplashWindow, Kind::Hide), 0u);
    (void)app->emit(fw::kShownEvent, fw::Json{{"label", "splashscreen"}});
    // The splash's own shown event must not count, or it would hide itself before main is visible.
    EXPECT_EQ(app->count(kSplashWindow, Kind::Hide), 0u);
    (void)app->emit(fw::kShownEvent, fw::Json{{"label", "main"}});
    EXPECT_EQ(app->count(kSplashWindow, Kind::Hide), 1u);
}

// Neither the arguments nor the folder of the second start lead to further operations. Without a
// main window the hook does nothing, and no replacement is made.
TEST(StartupOnSecondInstance, ShowsAndFocusesMainOnly) {
    auto app = std::make_shared<FakeApp>();
    on_second_instance(app, {"/usr/bin/tiklon", "--anything"}, "/tmp");
    auto ops = app->ops();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].window, "main");
    EXPECT_EQ(ops[0].kind, Kind::Show);
    EXPECT_EQ(ops[1].window, "main");
    EXPECT_EQ(ops[1].kind, Kind::SetFocus);

    auto without_main = std::make_shared<FakeApp>();
    without_main->remove("main");
    on_second_instance(without_main, {}, "");
    EXPECT_TRUE(without_main->ops().empty());
}

// Reads the attributes of the running thread, so it has to be called on the thread being measured.
std::size_t stack_of_this_thread() {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    std::size_t size = 0;
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
}

// Carries the measured size out of the context function, whose return value has no room for it.
// The test reads it after the build has returned.
std::size_t seen_stack = 0;

fw::Context context_noting_its_stack() {
    seen_stack = stack_of_this_thread();
    fw::Context context;
    context.identity.identifier = "com.example.test";
    return context;
}

// An exception that leaves a thread's function ends the process, so the manifest thread has to
// turn this one into an error result.
fw::Context failing_context() { throw std::runtime_error("bad manifest data"); }

TEST(StartupManifestThread, BuildsTheContextOnAnEightMebibyteStack) {
    auto context = build_context_on_manifest_thread(context_noting_its_stack);
    ASSERT_TRUE(context) << context.error();
    EXPECT_EQ(context->identity.identifier, "com.example.test");
    // At least, not exactly, because the system may give a thread more stack than was asked for.
    EXPECT_GE(seen_stack, kManifestThreadStack);
}

TEST(StartupManifestThread, ReportsAFailedManifest) {
    auto context = build_context_on_manifest_thread(failing_context);
    ASSERT_FALSE(context);
    // The caller gets a fixed message; the text of the exception is not passed on.
    EXPECT_EQ(context.error(), "the generated manifest failed during its creation");
}

}  // namespace
}  // namespace tiklon::lib::testing
