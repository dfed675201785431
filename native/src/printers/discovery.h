// The printer commands' bodies: they know nothing of JSON or of the command channel.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"
#include "platform/cups/print_system.h"
#include "printers/printer_query.h"

namespace tiklon::printers {

inline constexpr std::array<std::string_view, 1> USB_FILTER_KEYWORDS = {"usb"};
inline constexpr std::array<std::string_view, 8> LABEL_FILTER_KEYWORDS = {
    "label", "dymo", "zebra", "brother", "ql-", "pt-", "labelwriter", "barcode"};
inline constexpr std::array<std::string_view, 13> RECEIPT_FILTER_KEYWORDS = {
    "thermal", "receipt", "pos",     "esc/pos", "ticket", "tm-", "tm ",
    "epson",   "bixolon", "star",    "citizen", "80mm",   "58mm"};

// The names of get_printer_names, or the text of its PrinterError.
fw::Result<std::vector<std::string>> list_printers(platform::cups::PrintSystem& system);

// The names whose lower-cased form holds a keyword of the list that the lower-cased type
// selects ("usb", "label", "thermal" or "receipt"); every name for any other type.
fw::Result<std::vector<std::string>> filter_printers(platform::cups::PrintSystem& system,
                                                     std::string_view printer_type);

// The records of the printer query; on its failure one record per destination name with driver
// and port "Unknown"; when both fail, "WinAPI Error: …".
fw::Result<std::vector<PrinterRecord>> get_printer_details_command(platform::cups::PrintSystem& system);

// The horizontal resolution of the printer named (white space around the name ignored); none
// for an empty name, an unknown printer, or one that reports none.
std::optional<std::int32_t> get_printer_dpi(platform::cups::PrintSystem& system, std::string_view printer_name);

// Writes its header line on standard output; there are no WMI classes here to list.
fw::Result<void> debug_wmi();

}  // namespace tiklon::printers
