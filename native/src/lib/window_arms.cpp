/*
 * Serves the page's window buttons and menu events. Window operations go through send_to_caller,
 * which needs both the application and the calling window; events go through emit_to_everyone,
 * which needs only the application. Minimise and close ignore the outcome, while toggling and
 * events answer an error text.
 */
#include "lib/window_arms.h"

#include <string>

#include "lib/answer.h"

namespace tiklon::lib {
namespace {

fw::Result<fw::WindowOpReply> send_to_caller(fw::CommandCall& call, fw::WindowOp op) {
    if (!call.app || !call.window) return fw::make_error("the calling window is gone");
    return call.app->send_window_op(call.window, std::move(op));
}

void emit_to_everyone(fw::CommandCall& call, std::string_view event) {
    // Without an application the same error path is taken, giving "Failed to emit show-about
    // event: no application" for the about event.
    auto emitted = call.app ? call.app->emit(event, nullptr) : fw::Result<void>(fw::make_error("no application"));
    if (!emitted) {
        answer_error(call, "Failed to emit " + std::string(event) + " event: " + emitted.error());
        return;
    }
    answer_null(call);
}

}  // namespace

std::string_view platform_name() {
#if defined(_WIN32)
    return "windows";
#elif defined(__APPLE__)
    return "macos";
#else
    // Every target other than Windows and Apple's reports this name.
    return "linux";
#endif
}

void invoke_minimize_window(fw::CommandCall& call) {
    (void)send_to_caller(call, fw::WindowOp::minimize());
    answer_null(call);
}

void invoke_close_window(fw::CommandCall& call) {
    // Close is queued on the event loop, so this answer leaves before the window goes.
    (void)send_to_caller(call, fw::WindowOp::close());
    answer_null(call);
}

void invoke_toggle_maximize_window(fw::CommandCall& call) {
    auto maximized = send_to_caller(call, fw::WindowOp::is_maximized());
    if (!maximized) return answer_error(call, maximized.error());
    // A reply without a value counts as not maximised, so the window is then maximised.
    const bool is_maximized = maximized->value_or(false);
    // The query must come before the change, since its reply picks the operation.
    auto changed = send_to_caller(call, is_maximized ? fw::WindowOp::unmaximize() : fw::WindowOp::maximize());
    if (!changed) return answer_error(call, changed.error());
    answer_null(call);
}

void invoke_show_about_window(fw::CommandCall& call) { emit_to_everyone(call, kShowAboutEvent); }

void invoke_show_preferences(fw::CommandCall& call) { emit_to_everyone(call, kShowPreferencesEvent); }

void invoke_get_platform_info(fw::CommandCall& call) { answer(call, fw::Result<std::string_view>(platform_name())); }

}  // namespace tiklon::lib
