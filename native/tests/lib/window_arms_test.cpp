/*
 * Checks the window commands a page can call: minimise, close, toggle maximise, the two menu
 * events and the platform name. Each call goes through the dispatcher with a chosen calling
 * window, and a fake application records the operations and events that result. That application
 * also keeps the maximised state per window, because the toggle first asks for the state and then
 * sends the opposite operation. Tests make one kind of operation, or the emits, fail to see which
 * failures reach the page.
 */
#include "lib/window_arms.h"

#include <gtest/gtest.h>

#include "fake_app.h"
#include "lib/dispatcher.h"

namespace tiklon::lib::testing {
namespace {

using fw::WindowOpKind;

// Windows that remember whether they are maximised; window operations and emits can be made to
// fail.
class StatefulApp final : public fw::AppHandle {
public:
    // Creates the window on the first request and returns the same one later, so a lookup by any
    // label succeeds in these tests.
    fw::WindowRef window(const std::string& label) {
        auto& w = windows_[label];
        if (!w) w = std::make_shared<FakeWindow>(label);
        return w;
    }
    fw::WindowRef find_window(std::string_view label) override { return window(std::string(label)); }
    fw::Result<fw::WindowOpReply> send_window_op(const fw::WindowRef& w, fw::WindowOp op) override {
        // Noted before the failure check, so the list holds attempts as well as operations that
        // took effect.
        ops.push_back({w->label(), op.kind});
        if (failing_op && *failing_op == op.kind) return fw::make_error("event loop closed");
        // The map adds an unknown label as false, so a window starts out not maximised. A failing
        // operation has already returned above and leaves the state as it was.
        auto& maximized = maximized_[w->label()];
        switch (op.kind) {
            case WindowOpKind::IsMaximized: return fw::WindowOpReply{maximized};
            case WindowOpKind::Maximize: maximized = true; break;
            case WindowOpKind::Unmaximize: maximized = false; break;
            default: break;
        }
        return fw::WindowOpReply{};
    }
    fw::Result<void> emit(std::string_view event, const fw::Json& payload) override {
        // The payload is kept as JSON text, so an event without data is recorded as "null".
        emitted.push_back({std::string(event), payload.dump()});
        if (emit_failure) return fw::make_error(*emit_failure);
        return fw::ok();
    }
    fw::Result<std::filesystem::path> app_data_dir() override { return fw::make_error("unknown path"); }
    fw::Result<std::filesystem::path> resource_dir() override { return fw::make_error("unknown path"); }
    fw::ManagedStates& managed_states() override { return states_; }

    bool is_maximized(const std::string& label) { return maximized_[label]; }

    std::vector<std::pair<std::string, WindowOpKind>> ops;
    std::vector<std::pair<std::string, std::string>> emitted;
    // Names the one kind of operation that fails; other kinds still work, which lets a test break
    // a chosen step of a command.
    std::optional<WindowOpKind> failing_op;
    std::optional<std::string> emit_failure;

private:
    std::map<std::string, fw::WindowRef> windows_;
    std::map<std::string, bool> maximized_;
    fw::ManagedStates states_;
};

class WindowArms : public ::testing::Test {
protected:
    // The call as the page of window `from` makes it; answers (success, JSON text).
    Answer call(const std::string& name, const std::string& from = "main") {
        auto sink = std::make_shared<FakeSink>();
        auto command = make_call(name, fw::Json::object(), app_, sink);
        // Set after make_call so that the command sees the chosen window as its caller.
        command.window = app_->window(from);
        EXPECT_TRUE(dispatch_command(command)) << name;
        // Counted right after the dispatch and before any wait, so the command must have answered
        // by the time dispatch_command returns, and exactly once.
        EXPECT_EQ(sink->count(), 1u) << name;
        return sink->wait_first();
    }

    std::shared_ptr<StatefulApp> app_ = std::make_shared<StatefulApp>();
};

TEST_F(WindowArms, ToggleMaximizeTwiceReturnsToTheFirstState) {
    for (bool start_maximized : {false, true}) {
        app_ = std::make_shared<StatefulApp>();
        // The starting state is made by sending the operation straight to the application, not
        // through the command under test.
        if (start_maximized) (void)app_->send_window_op(app_->window("main"), fw::WindowOp::maximize());
        EXPECT_EQ(call("toggle_maximize_window").json_text, "null");
        EXPECT_EQ(app_->is_maximized("main"), !start_maximized);
        EXPECT_EQ(call("toggle_maximize_window").json_text, "null");
        EXPECT_EQ(app_->is_maximized("main"), start_maximized);
    }
}

TEST_F(WindowArms, ToggleMaximizeAnswersTheFirstFailureAlone) {
    app_->failing_op = WindowOpKind::IsMaximized;
    auto answer = call("toggle_maximize_window");
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.json_text, "\"event loop closed\"");
    // The one recorded operation is the failed question about the state. Without its answer the
    // command cannot know which way to toggle.
    EXPECT_EQ(app_->ops.size(), 1u) << "nothing is sent after a failure";

    app_ = std::make_shared<StatefulApp>();
    // The new application's window is not maximised, so the question succeeds and the toggle
    // chooses Maximize, the step that now fails.
    app_->failing_op = WindowOpKind::Maximize;
    answer = call("toggle_maximize_window");
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.json_text, "\"event loop closed\"");
}

TEST_F(WindowArms, MinimizeAndCloseActOnTheCallerAndAlwaysAnswerNull) {
    struct Case {
        std::string command;
        WindowOpKind kind;
    };
    // The call comes from the splash, so an operation sent to main by mistake would show in the
    // list. In the failing round the list still holds the operation: it was tried, and its error
    // was left out of the answer.
    for (const auto& c : {Case{"minimize_window", WindowOpKind::Minimize}, Case{"close_window", WindowOpKind::Close}}) {
        for (bool failing : {false, true}) {
            app_ = std::make_shared<StatefulApp>();
            if (failing) app_->failing_op = c.kind;
            auto answer = call(c.command, "splashscreen");
            EXPECT_TRUE(answer.success) << c.command;
            EXPECT_EQ(answer.json_text, "null");
            EXPECT_EQ(app_->ops, (std::vector<std::pair<std::string, WindowOpKind>>{{"splashscreen", c.kind}}));
        }
    }
}

TEST_F(WindowArms, EventsGoToEveryoneWithNullPayload) {
    EXPECT_EQ(call("show_about_window").json_text, "null");
    EXPECT_EQ(call("show_preferences", "splashscreen").json_text, "null");
    // The order of the list is the order of the calls. The caller's label is not part of what is
    // emitted, even for the call made from the splash.
    EXPECT_EQ(app_->emitted, (std::vector<std::pair<std::string, std::string>>{{"show-about", "null"},
                                                                               {"show-preferences", "null"}}));

    // Unlike a failed minimise or close, a failed emit reaches the page, with the event's name in
    // the message.
    app_->emit_failure = "no event loop";
    auto about = call("show_about_window");
    EXPECT_FALSE(about.success);
    EXPECT_EQ(about.json_text, "\"Failed to emit show-about event: no event loop\"");
    EXPECT_EQ(call("show_preferences").json_text, "\"Failed to emit show-preferences event: no event loop\"");
}

TEST_F(WindowArms, PlatformIsThisBuilds) {
    for (int i = 0; i < 2; ++i) EXPECT_EQ(call("get_platform_info").json_text, "\"linux\"");
}

}  // namespace
}  // namespace tiklon::lib::testing
