/*
 * Carries out the steps of program start that need care with threads and lifetimes. The manifest
 * is built on a joined thread with a large stack; the setup hook then prepares the main window,
 * records which windows the splash handover waits for, listens for their events, arms a time-out
 * and starts the back end's task. A later start of the program only brings the main window
 * forward.
 */
#include "lib/startup.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "framework/events.h"

namespace tiklon::lib {
namespace {

// Shared by the two threads without a lock: the creator reads `context` only after the join. An
// empty `context` then means that `generate` threw.
struct ManifestJob {
    ContextFactory generate;
    std::optional<fw::Context> context;
};

void* context_thread_main(void* arg) {
    auto* job = static_cast<ManifestJob*>(arg);
    // Linux allows 15 characters and a terminator here; this name uses all 15.
    pthread_setname_np(pthread_self(), "tiklon-manifest");
    // The fatal line is fixed text: whatever the failure says stays out of it.
    try {
        // An exception leaving a thread's start function would end the process, so it is caught
        // and shows only as an empty context.
        job->context = job->generate();
    } catch (...) {
    }
    return nullptr;
}

}  // namespace

fw::Result<fw::Context> build_context_on_manifest_thread(ContextFactory generate) {
    // Lives on this stack frame, which outlasts the thread because of the join below.
    ManifestJob job{generate, std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int rc = pthread_attr_setstacksize(&attributes, kManifestThreadStack);
    pthread_t thread;
    if (rc == 0) rc = pthread_create(&thread, &attributes, context_thread_main, &job);
    pthread_attr_destroy(&attributes);
    // pthread calls return their error code instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        return fw::make_error("unable to create thread with 8MiB stack: " + std::string(std::strerror(rc)));
    }
    pthread_join(thread, nullptr);
    if (!job.context) {
        return fw::make_error("the generated manifest failed during its creation");
    }
    return std::move(*job.context);
}

fw::Result<void> on_setup(const fw::AppRef& app, StartupServices services) {
    if (auto main = app->find_window(kMainWindow)) {
        (void)app->send_window_op(main, fw::WindowOp::set_decorations(false));
        (void)app->send_window_op(main, fw::WindowOp::set_title(std::string(kMainWindowTitle)));
    }
    if (auto shared = fw::get_managed_state<SharedSetupState>(*app)) {
        const bool splash = app->find_window(kSplashWindow) != nullptr;
        const bool main = app->find_window(kMainWindow) != nullptr;
        if (splash || main) {
            {
                // The flags are set before the listeners exist, so no event can meet unset ones;
                // the inner scope releases the lock first.
                auto state = shared->lock();
                state->splash_pending = splash;
                state->main_pending = main;
            }
            // The application keeps its listeners, so a strong pointer here would keep it alive in
            // a cycle.
            app->listen(std::string(fw::kDrawnEvent), [weak = std::weak_ptr(app), shared, services](const fw::Json& p) {
                auto held = weak.lock();
                if (held && p.is_object()) page_drawn(held, *shared, p.value("label", std::string()), services);
            });
            app->listen(std::string(fw::kShownEvent), [weak = std::weak_ptr(app), shared, services](const fw::Json& p) {
                auto held = weak.lock();
                if (held && p.is_object()) window_shown(held, *shared, p.value("label", std::string()), services);
            });
        }
        // Counted from the program's start, not from now. If setup took longer than the allowance,
        // the rest is negative and becomes zero.
        const Instant::duration left = shared->lock()->start_time + kHandoverTimeout - services.clock->now();
        services.scheduler->run_after(std::max(left, Instant::duration::zero()),
                                      [weak = std::weak_ptr(app), shared, services] {
                                          if (auto held = weak.lock()) hand_over_after_timeout(held, *shared, services);
                                      });
    }
    services.scheduler->spawn([app, services] { backend_setup_task(app, services); });
    return fw::ok();
}

void on_second_instance(const fw::AppRef& app, std::vector<std::string>, std::string) {
    auto main = app->find_window(kMainWindow);
    if (!main) return;
    (void)app->send_window_op(main, fw::WindowOp::show());
    (void)app->send_window_op(main, fw::WindowOp::set_focus());
}

}  // namespace tiklon::lib
