// The splash-to-main hand-over: the front end and the back end each report that they are ready;
// once both have, and main's page has drawn (off screen, so that main comes up drawn), the main
// window replaces the splash window, no sooner than 3 s after start and, when a splash is showing,
// no sooner than 1 s after its page was drawn (so that its card has faded in and been seen).
// The splash goes once main is on the screen (at most kSplashOverMainAtMost later), so that the
// one replaces the other with nothing between. Whatever is missing, the hand-over happens 20 s
// after start.
#pragma once

#include <chrono>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>

#include "framework/app.h"
#include "framework/command.h"
#include "framework/result.h"
#include "framework/runtime.h"

namespace tiklon::lib {

inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kSplashWindow = "splashscreen";
inline constexpr std::chrono::seconds kMinimumSplashTime{3};
inline constexpr std::chrono::milliseconds kSplashCloseDelay{50};
inline constexpr std::chrono::seconds kSplashShownAtLeast{1};
inline constexpr std::chrono::seconds kHandoverTimeout{20};
inline constexpr std::chrono::seconds kSplashOverMainAtMost{1};

using Instant = std::chrono::steady_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() = 0;
};

class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs `task` on a worker; nothing waits for it.
    virtual void spawn(fw::rt::Task task) = 0;
    // Runs `fn` on the blocking pool; nothing waits for it.
    virtual void spawn_blocking(fw::rt::Task fn) = 0;
    // Runs `task` on a worker once at least `delay` has passed.
    virtual void run_after(std::chrono::nanoseconds delay, fw::rt::Task task) = 0;
};

// What the start-up code runs on: tests hand in a virtual clock and scheduler.
struct StartupServices {
    Clock* clock;
    Scheduler* scheduler;
};

// The monotonic clock and the process-wide async runtime.
StartupServices real_startup_services();

struct SetupState {
    Instant start_time;
    bool frontend_done = false;
    bool backend_done = false;
    bool switched_to_main = false;  // set once, together with both done flags
    // Set at set-up for each window there is: the switch then also waits for its page to be drawn.
    bool splash_pending = false;
    std::optional<Instant> splash_drawn_at;
    bool main_pending = false;
    bool main_drawn = false;
    bool main_shown = false;     // on the screen, drawn
    bool splash_waits = false;   // the switch has shown main: the splash goes once main is shown
};

// The managed value: SetupState behind a mutex. A holder that fails (an exception leaving the
// locked section) poisons it; every later lock still succeeds but reports the poisoning.
class SharedSetupState {
public:
    explicit SharedSetupState(Instant start_time) { state_.start_time = start_time; }

    class Lock {
    public:
        explicit Lock(SharedSetupState& owner)
            : owner_(owner), lock_(owner.mutex_), poisoned_(owner.poisoned_),
              exceptions_(std::uncaught_exceptions()) {}
        ~Lock() {
            if (std::uncaught_exceptions() > exceptions_) owner_.poisoned_ = true;
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

        bool poisoned() const { return poisoned_; }
        SetupState& operator*() { return owner_.state_; }
        SetupState* operator->() { return &owner_.state_; }
        void unlock() { lock_.unlock(); }

    private:
        SharedSetupState& owner_;
        std::unique_lock<std::mutex> lock_;
        bool poisoned_;
        int exceptions_;
    };

    Lock lock() { return Lock(*this); }

private:
    std::mutex mutex_;
    SetupState state_;
    bool poisoned_ = false;
};

inline constexpr std::string_view kPoisonedLock = "poisoned lock: another task failed inside";

// Marks `task` ("frontend" or "backend", exactly) done and starts the switch when it completes the
// pair. Errors: "Invalid task: " + task, or the poisoned-lock text; the state is then unchanged.
fw::Result<void> set_complete(const fw::AppRef& app, SharedSetupState& state, std::string_view task,
                              StartupServices services);

// The back end's report: starts the font warm-up without waiting, then marks "backend" done.
void backend_setup_task(const fw::AppRef& app, StartupServices services);

// The page of the window with this label has been drawn: the splash's, after which the switch may
// follow a second later, or main's. Other labels and later notices change nothing.
void page_drawn(const fw::AppRef& app, SharedSetupState& state, std::string_view label, StartupServices services);

// A window asked to show is on the screen: main's, after the switch, lets the splash go. Other
// labels change nothing.
void window_shown(const fw::AppRef& app, SharedSetupState& state, std::string_view label, StartupServices services);

// Hands over if nothing has yet (even with a poisoned state), saying on standard error what never
// reported. Scheduled kHandoverTimeout after start, so that a page that never says it is ready
// cannot leave the always-on-top splash up for good.
void hand_over_after_timeout(const fw::AppRef& app, SharedSetupState& state, StartupServices services);

// Switches at once when `due` has passed, else at `due`.
void finish_setup(const fw::AppRef& app, Instant due, StartupServices services);

// Shows and focuses main, hides the splash window (once main is on the screen, when set-up listens
// for that) and closes it a little later.
void switch_to_main_window(const fw::AppRef& app, StartupServices services);

// The `set_complete` command: reads `task` and answers null or the error text.
void invoke_set_complete(fw::CommandCall& call);

}  // namespace tiklon::lib
