/*
 * Decides when the splash gives way to main, from reports that may come in any order. Each report
 * sets its flag under the SharedSetupState lock and, still holding it, asks claim_switch whether
 * it was the last one missing. The caller that receives an instant runs finish_setup after
 * releasing the lock, which switches at once or through the scheduler. hand_over_after_timeout
 * claims the same switched_to_main flag, so the two routes cannot both switch. After the switch,
 * splash_waits settles whether main's shown notice or a timer hides the splash.
 */
#include "lib/handover.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "framework/args.h"
#include "lib/answer.h"
#include "lib/system_fonts.h"

namespace tiklon::lib {
namespace {

class SteadyClock final : public Clock {
public:
    Instant now() override { return std::chrono::steady_clock::now(); }
};

class RuntimeScheduler final : public Scheduler {
public:
    void spawn(fw::rt::Task task) override { fw::rt::spawn_task(std::move(task)); }
    void spawn_blocking(fw::rt::Task fn) override { fw::rt::spawn_blocking(std::move(fn)); }
    void run_after(std::chrono::nanoseconds delay, fw::rt::Task task) override {
        fw::rt::run_after(delay, std::move(task));
    }
};

// Window operations of the hand-over are posted from workers; their errors are dropped.
void send_if_present(fw::AppHandle& app, const fw::WindowRef& window, fw::WindowOp op) {
    // A null window means the lookup found none; the operation is skipped, so callers need not
    // test first.
    if (window) (void)app.send_window_op(window, std::move(op));
}

// With the lock held: when to switch, if this report completes what the switch waits for, so
// that the caller, and only the caller, runs finish_setup once the lock is released.
std::optional<Instant> claim_switch(SetupState& state) {
    if (state.switched_to_main || !state.frontend_done || !state.backend_done) return std::nullopt;
    // A window holds the switch back only while its pending flag is set, so a start without a
    // splash does not wait for a splash frame.
    if ((state.splash_pending && !state.splash_drawn_at) || (state.main_pending && !state.main_drawn)) {
        return std::nullopt;
    }
    // Set before the lock is released, so a later or repeated report gets nullopt and cannot start
    // a second switch.
    state.switched_to_main = true;
    // The later of the two limits wins: a splash drawn 1 s after start gives max(3, 2) = 3 s, one
    // drawn at 2.5 s gives max(3, 3.5) = 3.5 s.
    Instant due = state.start_time + kMinimumSplashTime;
    if (state.splash_drawn_at) due = std::max(due, *state.splash_drawn_at + kSplashShownAtLeast);
    return due;
}

void close_splash_later(const fw::AppRef& app, StartupServices services) {
    services.scheduler->run_after(kSplashCloseDelay, [app] {
        // Looked up afresh when the delay ends, since the window may be gone by then.
        auto splash = app->find_window(kSplashWindow);
        send_if_present(*app, splash, fw::WindowOp::close());
    });
}

void hide_splash(const fw::AppRef& app, StartupServices services) {
    auto splash = app->find_window(kSplashWindow);
    if (!splash) return;
    send_if_present(*app, splash, fw::WindowOp::hide());
    close_splash_later(app, services);
}

// Hides the splash if the switch left it waiting for main, once: main is shown, or waited for long enough.
void hide_waiting_splash(const fw::AppRef& app, SharedSetupState& shared, StartupServices services) {
    {
        auto state = shared.lock();
        // Test and clear happen under one lock, so of main's shown notice and the timer only the
        // first goes on to hide the splash. Poisoning is not asked about, so it cannot keep a
        // waiting splash up.
        if (!std::exchange(state->splash_waits, false)) return;
    }
    hide_splash(app, services);
}

}  // namespace

StartupServices real_startup_services() {
    // StartupServices carries bare pointers that scheduled tasks copy and use after the caller has
    // returned, so both objects must outlive the call and are function statics.
    static SteadyClock clock;
    static RuntimeScheduler scheduler;
    return {&clock, &scheduler};
}

fw::Result<void> set_complete(const fw::AppRef& app, SharedSetupState& shared, std::string_view task,
                              StartupServices services) {
    std::optional<Instant> due;
    {
        auto state = shared.lock();
        // Tested before any flag is written, which keeps a refused report from changing the state.
        if (state.poisoned()) return fw::make_error(std::string(kPoisonedLock));
        if (task == "frontend") {
            state->frontend_done = true;
        } else if (task == "backend") {
            state->backend_done = true;
        } else {
            return fw::make_error("Invalid task: " + std::string(task));
        }
        due = claim_switch(*state);
    }
    // The lock must be gone by here: when the instant has passed, finish_setup switches on this
    // thread, and switch_to_main_window locks the same non-recursive mutex.
    if (due) finish_setup(app, *due, services);
    return fw::ok();
}

void backend_setup_task(const fw::AppRef& app, StartupServices services) {
    // Queued before the state is looked up, so the fonts are warmed even when no state is managed.
    services.scheduler->spawn_blocking(warm_system_font_cache);
    auto shared = fw::get_managed_state<SharedSetupState>(*app);
    if (!shared) return;
    std::optional<Instant> due;
    {
        auto state = shared->lock();
        // There is no caller to answer, so the report just ends; hand_over_after_timeout does not
        // stop at a poisoned state.
        if (state.poisoned()) return;
        state->backend_done = true;
        due = claim_switch(*state);
    }
    if (due) finish_setup(app, *due, services);
}

void page_drawn(const fw::AppRef& app, SharedSetupState& shared, std::string_view label, StartupServices services) {
    std::optional<Instant> due;
    {
        auto state = shared.lock();
        if (state.poisoned()) return;
        // Only the first frame counts. A second notice from the same page falls through to the
        // return, so it cannot push the splash's one second further out.
        if (label == kSplashWindow && !state->splash_drawn_at) {
            state->splash_drawn_at = services.clock->now();
        } else if (label == kMainWindow && !state->main_drawn) {
            state->main_drawn = true;
        } else {
            return;
        }
        due = claim_switch(*state);
    }
    if (due) finish_setup(app, *due, services);
}

void window_shown(const fw::AppRef& app, SharedSetupState& shared, std::string_view label, StartupServices services) {
    if (label != kMainWindow) return;
    // Recorded even if the switch has not run yet, so that switch_to_main_window then knows it
    // need not wait. The temporary lock ends with this statement, before hide_waiting_splash locks
    // again.
    shared.lock()->main_shown = true;
    hide_waiting_splash(app, shared, services);
}

void hand_over_after_timeout(const fw::AppRef& app, SharedSetupState& shared, StartupServices services) {
    std::string missing;
    {
        auto state = shared.lock();
        if (state->switched_to_main) return;
        // Claims the switch as claim_switch does, so a report that arrives late finds it taken.
        state->switched_to_main = true;
        // Builds a comma-separated list: with the front end and main's frame missing it reads "the
        // front end, main's first frame".
        const auto add = [&](bool done, const char* what) {
            if (!done) missing += (missing.empty() ? "" : ", ") + std::string(what);
        };
        add(state->frontend_done, "the front end");
        add(state->backend_done, "the back end");
        add(!state->splash_pending || state->splash_drawn_at.has_value(), "the splash page's first frame");
        add(!state->main_pending || state->main_drawn, "main's first frame");
        if (state.poisoned()) missing += (missing.empty() ? "" : ", ") + std::string("(the start-up state is poisoned)");
    }
    std::fprintf(stderr, "start-up: showing the main window after %lld s without %s\n",
                 static_cast<long long>(kHandoverTimeout.count()), missing.c_str());
    std::fflush(stderr);
    // Goes past finish_setup on purpose of the deadline: the minimum splash times are not applied
    // here.
    switch_to_main_window(app, services);
}

void finish_setup(const fw::AppRef& app, Instant due, StartupServices services) {
    // Read once, so the delay below is above zero: due at 3.5 s and now at 1.2 s waits 2.3 s,
    // while equal instants switch at once.
    const auto now = services.clock->now();
    if (now >= due) {
        switch_to_main_window(app, services);
        return;
    }
    services.scheduler->run_after(due - now, [app, services] { switch_to_main_window(app, services); });
}

void switch_to_main_window(const fw::AppRef& app, StartupServices services) {
    auto main = app->find_window(kMainWindow);
    if (main) {
        send_if_present(*app, main, fw::WindowOp::show());
        send_if_present(*app, main, fw::WindowOp::set_focus());
    }
    // Without a splash there is nothing to hide, and splash_waits stays false.
    if (!app->find_window(kSplashWindow)) return;
    // Set-up listens for main coming on the screen (main_pending): the splash stays over it until then.
    auto shared = fw::get_managed_state<SharedSetupState>(*app);
    // Stays false when main or the managed state is missing, so the splash is then hidden at once.
    bool wait = false;
    if (main && shared) {
        auto state = shared->lock();
        // main_shown is read and splash_waits written under one lock, so main's notice cannot slip
        // between them: it either came before, and nothing waits, or comes after and finds
        // splash_waits set.
        wait = !state.poisoned() && state->main_pending && !state->main_shown;
        state->splash_waits = wait;
    }
    if (!wait) {
        hide_splash(app, services);
        return;
    }
    // Covers a shown notice that does not come. If it came first, splash_waits is already cleared
    // and this does nothing.
    services.scheduler->run_after(kSplashOverMainAtMost, [app, shared, services] {
        hide_waiting_splash(app, *shared, services);
    });
}

void invoke_set_complete(fw::CommandCall& call) {
    constexpr std::string_view command = "set_complete";
    // Looked up before the argument is read, so a missing state is answered even when `task` is
    // bad as well.
    auto state = call.app ? fw::get_managed_state<SharedSetupState>(*call.app) : nullptr;
    if (!state) {
        return answer_error(call, "state not managed for field `state` on command `set_complete`");
    }
    auto task = fw::read_text_argument(call, command, "task");
    if (refused(call, task)) return;
    answer(call, set_complete(call.app, *state, *task, real_startup_services()));
}

}  // namespace tiklon::lib
