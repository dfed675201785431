#include "lib/dispatcher.h"

#include <memory>
#include <utility>

#include "framework/runtime.h"
#include "lib/handover.h"
#include "lib/print_commands.h"
#include "lib/printer_commands.h"
#include "lib/image_print_commands.h"
#include "lib/label_commands.h"
#include "lib/system_fonts.h"
#include "lib/url_commands.h"
#include "lib/window_commands.h"

namespace tiklon {
namespace {

// Names compare exactly: case counts, nothing is trimmed.
constexpr CommandRow kCommands[] = {
    {"set_complete", Runs::Async, invoke_set_complete},
    {"print_label_protocol", Runs::Async, invoke_print_label_protocol},
    {"save_label", Runs::Sync, invoke_save_label},
    {"update_label", Runs::Sync, invoke_update_label},
    {"list_labels", Runs::Sync, invoke_list_labels},
    {"get_label", Runs::Sync, invoke_get_label},
    {"get_label_by_key", Runs::Sync, invoke_get_label_by_key},
    {"delete_label", Runs::Sync, invoke_delete_label},
    {"list_printers", Runs::Sync, invoke_list_printers},
    {"get_printer_details_command", Runs::Sync, invoke_get_printer_details_command},
    {"filter_printers", Runs::Sync, invoke_filter_printers},
    {"get_printer_dpi", Runs::Sync, invoke_get_printer_dpi},
    {"debug_wmi", Runs::Sync, invoke_debug_wmi},
    {"print_raw_image", Runs::Async, invoke_print_raw_image},
    {"print_raw_image_cross_platform", Runs::Async, invoke_print_raw_image_cross_platform},
    {"list_system_fonts", Runs::Sync, invoke_list_system_fonts},
    {"get_platform_info", Runs::Sync, invoke_get_platform_info},
    {"show_about_window", Runs::Sync, invoke_show_about_window},
    {"show_preferences", Runs::Sync, invoke_show_preferences},
    {"minimize_window", Runs::Sync, invoke_minimize_window},
    {"close_window", Runs::Sync, invoke_close_window},
    {"toggle_maximize_window", Runs::Sync, invoke_toggle_maximize_window},
    {"open_website_url", Runs::Sync, invoke_open_website_url},
    {"open_url_in_browser", Runs::Async, invoke_open_url_in_browser},
    {"open_external_url", Runs::Async, invoke_open_external_url},
    {"open_resource_file", Runs::Async, invoke_open_resource_file},
};

}  // namespace

std::span<const CommandRow> command_table() { return kCommands; }

bool dispatch_command(fw::CommandCall& call) {
    for (const auto& row : kCommands) {
        if (row.name != call.name) continue;
        if (row.runs == Runs::Sync) {
            row.arm(call);
        } else {
            auto task_call = std::make_shared<fw::CommandCall>(std::move(call));
            fw::rt::spawn_task([arm = row.arm, task_call] { arm(*task_call); });
        }
        return true;
    }
    return false;
}

}  // namespace tiklon
