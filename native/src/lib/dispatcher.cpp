/*
 * Finds the table row whose name equals the call's and runs its arm. A Runs::Ui arm runs at once
 * on the calling thread; the others are handed to one of three spawn functions of the runtime. A
 * call that is handed over is moved out of the caller's object and released as soon as its arm
 * returns.
 */
#include "lib/dispatcher.h"

#include <memory>
#include <utility>

#include "framework/runtime.h"
#include "lib/hand_back.h"
#include "lib/handover.h"
#include "lib/print_arms.h"
#include "lib/printer_arms.h"
#include "lib/image_print_arms.h"
#include "lib/label_arms.h"
#include "lib/system_fonts.h"
#include "lib/url_arms.h"
#include "lib/window_arms.h"

namespace tiklon::lib {
namespace {

// Names compare exactly: case counts, nothing is trimmed. Whatever may wait for the print server,
// the database or the font scan runs off the UI thread, so the window never waits for it.
constexpr CommandRow kCommands[] = {
    {"set_complete", Runs::Task, invoke_set_complete},
    {"print_label_protocol", Runs::Blocking, invoke_print_label_protocol},
    {"save_label", Runs::InOrder, invoke_save_label},
    {"update_label", Runs::InOrder, invoke_update_label},
    {"list_labels", Runs::InOrder, invoke_list_labels},
    {"get_label", Runs::InOrder, invoke_get_label},
    {"get_label_by_key", Runs::InOrder, invoke_get_label_by_key},
    {"delete_label", Runs::InOrder, invoke_delete_label},
    {"list_printers", Runs::Blocking, invoke_list_printers},
    {"get_printer_details_command", Runs::Blocking, invoke_get_printer_details_command},
    {"filter_printers", Runs::Blocking, invoke_filter_printers},
    {"get_printer_dpi", Runs::Blocking, invoke_get_printer_dpi},
    {"debug_wmi", Runs::Ui, invoke_debug_wmi},
    {"print_raw_image", Runs::Blocking, invoke_print_raw_image},
    {"print_raw_image_cross_platform", Runs::Blocking, invoke_print_raw_image_cross_platform},
    {"list_system_fonts", Runs::Blocking, invoke_list_system_fonts},
    {"get_platform_info", Runs::Ui, invoke_get_platform_info},
    {"show_about_window", Runs::Ui, invoke_show_about_window},
    {"show_preferences", Runs::Ui, invoke_show_preferences},
    {"minimize_window", Runs::Ui, invoke_minimize_window},
    {"close_window", Runs::Ui, invoke_close_window},
    {"toggle_maximize_window", Runs::Ui, invoke_toggle_maximize_window},
    {"open_website_url", Runs::Ui, invoke_open_website_url},
    {"open_url_in_browser", Runs::Task, invoke_open_url_in_browser},
    {"open_external_url", Runs::Task, invoke_open_external_url},
    {"open_resource_file", Runs::Task, invoke_open_resource_file},
};

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run of the
// program.
std::span<const CommandRow> command_table() { return kCommands; }

// True means a row matched, not that the command succeeded or has finished. After true the caller
// must not rely on the contents of `call`, which may have been moved away; after false it is
// untouched.
bool dispatch_command(fw::CommandCall& call) {
    for (const auto& row : command_table()) {
        if (row.name != call.name) continue;
        if (row.runs == Runs::Ui) {
            row.arm(call);
            return true;
        }
        // A shared pointer lets the lambda be copied even if CommandCall cannot be. The arm is
        // copied too, so the lambda refers to nothing on this stack frame.
        auto moved = std::make_shared<fw::CommandCall>(std::move(call));
        auto run = [arm = row.arm, moved]() mutable {
            arm(*moved);
            // The call goes first, its argument's text with it: then what a large request freed
            // goes back to the system.
            const std::size_t argument_bytes = moved->body_bytes;
            // The size has to be read before this, since `moved` is null afterwards.
            moved.reset();
            hand_back_after_request(argument_bytes);
        };
        switch (row.runs) {
            case Runs::Blocking: fw::rt::spawn_blocking(std::move(run)); break;
            case Runs::InOrder: fw::rt::spawn_in_order(std::move(run)); break;
            // Runs::Task comes here, as would any value added to Runs without a case of its own;
            // Runs::Ui has already returned above.
            default: fw::rt::spawn_task(std::move(run)); break;
        }
        return true;
    }
    return false;
}

}  // namespace tiklon::lib
