// The printers the user can print to: the print server's queue list (in the role of the WMI
// query of Win32_Printer), the client library's destination names (in the role of the spooler
// enumeration), printer records with their classification and status text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/result.h"
#include "platform/cups/print_system.h"

namespace tiklon::printers {

struct PrinterRecord {
    std::string name;
    std::string driver_name;
    std::string port_name;
    std::optional<std::string> printer_type;
    bool is_default = false;
    std::optional<std::string> status;
    std::optional<bool> shared;
    std::optional<bool> local;
    std::optional<bool> network;

    bool operator==(const PrinterRecord&) const = default;
};

// One row of the printer query, each field absent when the server gave no value.
struct Win32PrinterRow {
    std::optional<std::string> Name;
    std::optional<std::string> DriverName;
    std::optional<std::string> PortName;
    std::optional<bool> Default;
    std::optional<std::uint32_t> PrinterStatus;
    std::optional<bool> Shared;
    std::optional<bool> Local;
    std::optional<bool> Network;
};

struct PrinterError {
    enum class Kind { Wmi, WinApi };
    Kind kind;
    std::string message;
};

inline constexpr std::array<std::string_view, 16> RECEIPT_KEYWORDS = {
    "thermal", "receipt", "pos",  "esc/pos", "ticket", "tm-",  "tm ",  "epson",
    "bixolon", "star",    "citizen", "zebra", "argox", "80mm", "58mm", "thermal printer"};
inline constexpr std::array<std::string_view, 9> LABEL_KEYWORDS = {
    "label", "dymo", "zebra", "brother", "barcode", "ql-", "pt-", "label printer", "labelwriter"};
inline constexpr std::array<std::string_view, 9> OFFICE_KEYWORDS = {
    "laserjet", "deskjet", "officejet", "pixma", "imageclass", "laser", "inkjet", "multifunction", "mfp"};

// "receipt", "label" or "office": the first list (in that order) with a keyword in the lower-cased
// name or driver name; none when no list has one.
std::optional<std::string> classify_printer(std::string_view name, std::string_view driver_name);

// The status text of a PrinterStatus value 1 ... 7; none otherwise.
std::optional<std::string> printer_status_text(std::optional<std::uint32_t> status);

// "WMI Error: …" or "WinAPI Error: …".
std::string printer_error_to_string(const PrinterError& error);

// The row of one queue: make and model as the driver, the device URI as the port, the queue
// state as a PrinterStatus value, remote as network and its opposite as local.
Win32PrinterRow read_wmi_printer_row(const platform::cups::PrinterInfo& printer);

// The record of a row; none for a row without a name, or with one of white space only.
std::optional<PrinterRecord> printer_record_from_wmi_row(Win32PrinterRow row);

// Every queue of the print server as a record, in the server's order.
fw::Result<std::vector<PrinterRecord>> query_wmi_printers(platform::cups::PrintSystem& system);

// The destination names of the client library.
fw::Result<std::vector<std::string>> enum_printers_winapi(platform::cups::PrintSystem& system);

// The names of query_wmi_printers, or on its failure those of enum_printers_winapi; each failure
// writes one line to standard error.
std::variant<std::vector<std::string>, PrinterError> get_printer_names(platform::cups::PrintSystem& system);

// One diagnostic line on standard error (nowhere when the process has none).
void write_error_line(std::string_view line);

// The full Unicode lower-case mapping (ASCII letters only for text that is not UTF-8).
std::string lower_case(std::string_view text);

}  // namespace tiklon::printers
