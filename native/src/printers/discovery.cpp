/*
 * Answers the printer commands on top of the queries in printer_query: plain names, names narrowed
 * by a printer type, full records, and one printer's resolution. The two name commands pass
 * through names_or_error, which turns the query's variant into a Result, so their callers see
 * either names or one error text. The fall back from the server's queues to the client library's
 * destination names happens inside get_printer_names for those two, and here for the records. No
 * state is kept between calls.
 */
#include "printers/discovery.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "framework/text.h"

namespace tiklon::printers {

namespace {

fw::Result<std::vector<std::string>> names_or_error(
    std::variant<std::vector<std::string>, PrinterError> names) {
    if (auto* error = std::get_if<PrinterError>(&names)) {
        return fw::make_error(printer_error_to_string(*error));
    }
    return std::move(std::get<std::vector<std::string>>(names));
}

std::optional<std::span<const std::string_view>> filter_list(std::string_view lowered_type) {
    if (lowered_type == "usb") return USB_FILTER_KEYWORDS;
    if (lowered_type == "label") return LABEL_FILTER_KEYWORDS;
    if (lowered_type == "thermal" || lowered_type == "receipt") return RECEIPT_FILTER_KEYWORDS;
    return std::nullopt;
}

}  // namespace

fw::Result<std::vector<std::string>> list_printers(platform::cups::PrintSystem& system) {
    return names_or_error(get_printer_names(system));
}

fw::Result<std::vector<std::string>> filter_printers(platform::cups::PrintSystem& system,
                                                     std::string_view printer_type) {
    auto names = names_or_error(get_printer_names(system));
    if (!names) return names;
    auto keywords = filter_list(lower_case(printer_type));
    if (!keywords) return names;
    std::vector<std::string> kept;
    for (auto& name : *names) {
        // Only the name is searched, not the driver as in classify_printer: a queue "Office1" with
        // a Zebra driver is not kept for "label".
        std::string lowered = lower_case(name);
        bool match = std::any_of(keywords->begin(), keywords->end(), [&](std::string_view keyword) {
            return lowered.find(keyword) != std::string::npos;
        });
        if (match) kept.push_back(std::move(name));
    }
    return kept;
}

fw::Result<std::vector<PrinterRecord>> get_printer_details_command(platform::cups::PrintSystem& system) {
    auto records = query_wmi_printers(system);
    if (records) return records;
    write_error_line("Failed to get printers: " + records.error());
    auto names = enum_printers_winapi(system);
    if (!names) {
        write_error_line("Failed to get printers via WinAPI: " + names.error());
        // The caller gets the second failure's text; the first is only on standard error.
        // get_printer_names does the reverse.
        return fw::make_error(
            printer_error_to_string(PrinterError{PrinterError::Kind::WinApi, names.error()}));
    }
    std::vector<PrinterRecord> fallback;
    for (auto& name : *names) {
        // A destination name is all there is here, so type, status and the sharing flags stay
        // absent and is_default stays false.
        PrinterRecord record;
        record.name = std::move(name);
        record.driver_name = "Unknown";
        record.port_name = "Unknown";
        fallback.push_back(std::move(record));
    }
    return fallback;
}

std::optional<std::int32_t> get_printer_dpi(platform::cups::PrintSystem& system, std::string_view printer_name) {
    std::string name(fw::trim_white_space(printer_name));
    if (name.empty()) return std::nullopt;
    auto dpi = system.printer_resolution(name);
    if (!dpi || *dpi <= 0) return std::nullopt;
    return *dpi;
}

fw::Result<void> debug_wmi() {
    std::fputs("Debug: listing available WMI classes...\n", stdout);
    std::fflush(stdout);
    return fw::ok();
}

}  // namespace tiklon::printers
