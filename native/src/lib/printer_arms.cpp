/*
 * Connects the printer commands to the printer queries. Arms with an argument read it first and
 * stop when it is refused; the list, details, filter and DPI arms hand the current print system to
 * their query, fetched anew on each call so that a replaced one takes effect.
 */
#include "lib/printer_arms.h"

#include "framework/args.h"
#include "lib/answer.h"
#include "printers/discovery.h"

namespace tiklon::printers {

// Sits in the record's own namespace so that argument-dependent lookup finds it from generic JSON
// code.
void write_json(fw::JsonWriter& w, const PrinterRecord& record) {
    w.begin_object()
        .field("name", record.name)
        .field("driver_name", record.driver_name)
        .field("port_name", record.port_name)
        .field("printer_type", record.printer_type)
        .field("is_default", record.is_default)
        .field("status", record.status)
        .field("shared", record.shared)
        .field("local", record.local)
        .field("network", record.network)
        .end_object();
}

}  // namespace tiklon::printers

namespace tiklon::lib {

void invoke_list_printers(fw::CommandCall& call) {
    answer(call, printers::list_printers(platform::cups::print_system()));
}

void invoke_get_printer_details_command(fw::CommandCall& call) {
    answer(call, printers::get_printer_details_command(platform::cups::print_system()));
}

void invoke_filter_printers(fw::CommandCall& call) {
    auto type = fw::read_text_argument(call, "filter_printers", "printerType");
    if (refused(call, type)) return;
    answer(call, printers::filter_printers(platform::cups::print_system(), *type));
}

void invoke_get_printer_dpi(fw::CommandCall& call) {
    auto name = fw::read_text_argument(call, "get_printer_dpi", "printerName");
    if (refused(call, name)) return;
    // The explicit Result makes a printer without a known resolution a successful answer holding
    // none, not an error.
    answer(call, fw::Result<std::optional<std::int32_t>>(
                     printers::get_printer_dpi(platform::cups::print_system(), *name)));
}

void invoke_debug_wmi(fw::CommandCall& call) { answer(call, printers::debug_wmi()); }

}  // namespace tiklon::lib
