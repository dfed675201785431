/*
 * Builds printer records from the print server's queues and derives the name list from them, with
 * the client library's destinations as the fallback. A queue goes through read_wmi_printer_row,
 * which turns empty strings into absent fields and queue states into status numbers, then through
 * printer_record_from_wmi_row, which drops nameless rows, fills in defaults and classifies.
 * Keywords must be written in lower case, because only the searched text goes through lower_case.
 * Failures travel as texts until get_printer_names wraps the first one in a PrinterError.
 */
#include "printers/printer_query.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <glib.h>

#include "framework/text.h"
#include "framework/utf8.h"

namespace tiklon::printers {

namespace {

// Cased and Case_Ignorable as the final-sigma rule uses them; GLib's categories stand in for the
// derived properties, with the apostrophes and stops that sit inside words.
bool cased(gunichar c) { return g_unichar_isupper(c) || g_unichar_islower(c) || g_unichar_istitle(c); }

bool case_ignorable(gunichar c) {
    switch (g_unichar_type(c)) {
        case G_UNICODE_NON_SPACING_MARK:
        case G_UNICODE_ENCLOSING_MARK:
        case G_UNICODE_FORMAT:
        case G_UNICODE_MODIFIER_LETTER:
        case G_UNICODE_MODIFIER_SYMBOL:
            return true;
        default:
            break;
    }
    switch (c) {
        case 0x27: case 0x2E: case 0x3A: case 0xB7: case 0x387: case 0x55F: case 0x5F4:
        case 0x2018: case 0x2019: case 0x2024: case 0x2027: case 0xFE13: case 0xFE52:
        case 0xFE55: case 0xFF07: case 0xFF0E: case 0xFF1A:
            return true;
        default:
            return false;
    }
}

// Σ ends a word: a cased letter before it and none after it, case-ignorables skipped.
bool final_sigma(const std::vector<gunichar>& text, std::size_t at) {
    bool after_cased = false;
    // The test comes before the decrement, so for a Σ at index 0 the body never runs and nothing
    // before the text is read.
    for (std::size_t i = at; i-- > 0;) {
        if (cased(text[i])) {
            after_cased = true;
            break;
        }
        if (!case_ignorable(text[i])) break;
    }
    // A Σ standing alone or right after a space has no cased letter before it and becomes σ, not
    // ς.
    if (!after_cased) return false;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (cased(text[i])) return false;
        if (!case_ignorable(text[i])) break;
    }
    return true;
}

void append_utf8(std::string& out, gunichar c) {
    // g_unichar_to_utf8 needs room for 6 bytes and writes no terminating zero, so the length it
    // returns is what bounds the append.
    char bytes[6];
    out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
}

}  // namespace

// Per character rather than g_utf8_strdown, which follows the locale: under a Turkish one it
// would turn I into a dotless ı, and "RECEIPT" would no longer contain "receipt".
std::string lower_case(std::string_view text) {
    // Text that is not UTF-8 has no code points to map. Bytes outside A to Z are kept as they are,
    // and the ASCII keywords can still be found in it.
    if (!fw::is_utf8(text)) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return out;
    }
    // The whole text is decoded before any mapping, because final_sigma looks at the characters on
    // both sides of a Σ.
    std::vector<gunichar> chars;
    for (std::size_t at = 0; at < text.size();) {
        const auto sequence = fw::utf8_sequence_at(text, at);
        chars.push_back(sequence.code_point);
        at += sequence.size;
    }
    std::string out;
    // A first guess, not a bound: İ takes two bytes and its replacement three.
    out.reserve(text.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        gunichar c = chars[i];
        if (c == 0x130) {
            // İ is the one unconditional mapping to more than one character: i and a combining dot.
            out += 'i';
            append_utf8(out, 0x307);
        } else if (c == 0x3A3) {
            append_utf8(out, final_sigma(chars, i) ? 0x3C2 : 0x3C3);
        } else {
            append_utf8(out, g_unichar_tolower(c));
        }
    }
    return out;
}

namespace {

template <std::size_t N>
bool any_keyword_in(const std::array<std::string_view, N>& keywords, std::string_view name,
                    std::string_view driver) {
    // A keyword counts anywhere in either text, even inside a word: "pos" is also found in
    // "deposit".
    return std::any_of(keywords.begin(), keywords.end(), [&](std::string_view keyword) {
        return name.find(keyword) != std::string_view::npos ||
               driver.find(keyword) != std::string_view::npos;
    });
}

// What a failed server query reads like, in the form of a failed COM call.
std::string query_failure_text(const platform::cups::PrintFailure& failure) {
    return "HRESULT Call failed with: 0x" + platform::cups::status_hex(failure.status);
}

}  // namespace

void write_error_line(std::string_view line) {
    // The length goes along as the precision because a string_view need not end in a zero byte.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

std::optional<std::string> classify_printer(std::string_view name, std::string_view driver_name) {
    std::string lower_name = lower_case(name);
    std::string lower_driver = lower_case(driver_name);
    // The order decides for keywords that two lists share: "zebra" is in the receipt and the label
    // list, so "Zebra label" gives "receipt".
    if (any_keyword_in(RECEIPT_KEYWORDS, lower_name, lower_driver)) return "receipt";
    if (any_keyword_in(LABEL_KEYWORDS, lower_name, lower_driver)) return "label";
    if (any_keyword_in(OFFICE_KEYWORDS, lower_name, lower_driver)) return "office";
    return std::nullopt;
}

std::optional<std::string> printer_status_text(std::optional<std::uint32_t> status) {
    static constexpr const char* kTexts[] = {"Other",   "Unknown",          "Idle",   "Printing",
                                             "Warmup",  "Stopped Printing", "Offline"};
    // Status 1 reads kTexts[0], "Other", and 7 reads kTexts[6], "Offline"; 0 and 8 would fall
    // outside the array and give none.
    if (!status || *status < 1 || *status > 7) return std::nullopt;
    return kTexts[*status - 1];
}

std::string printer_error_to_string(const PrinterError& error) {
    return (error.kind == PrinterError::Kind::Wmi ? "WMI Error: " : "WinAPI Error: ") + error.message;
}

Win32PrinterRow read_wmi_printer_row(const platform::cups::PrinterInfo& printer) {
    Win32PrinterRow row;
    // An empty string becomes an absent field, so that the record later shows "Unknown" instead of
    // an empty driver or port.
    if (!printer.name.empty()) row.Name = printer.name;
    if (printer.make_and_model && !printer.make_and_model->empty()) row.DriverName = printer.make_and_model;
    if (printer.device_uri && !printer.device_uri->empty()) row.PortName = printer.device_uri;
    row.Default = printer.is_default;
    if (printer.state) {
        // IPP printer-state to the status values: idle 3, processing 4, stopped 6; a printer
        // that reports itself offline is 7 whatever its queue does.
        bool offline = std::any_of(printer.state_reasons.begin(), printer.state_reasons.end(),
                                   [](const std::string& r) { return r.rfind("offline", 0) == 0; });
        // State 5 becomes 6, which printer_status_text reads as "Stopped Printing"; a state
        // outside 3 to 5 becomes 1, "Other".
        switch (*printer.state) {
            case 3: row.PrinterStatus = 3; break;
            case 4: row.PrinterStatus = 4; break;
            case 5: row.PrinterStatus = 6; break;
            default: row.PrinterStatus = 1; break;
        }
        // Must follow the switch, whose value it replaces. The prefix test accepts
        // "offline-report" as well as "offline". A queue without a state never gets here, and its
        // status stays absent.
        if (offline) row.PrinterStatus = 7;
    }
    row.Shared = printer.shared;
    // When the server does not say whether the queue is remote, both fields stay absent rather
    // than false.
    if (printer.remote) {
        row.Local = !*printer.remote;
        row.Network = *printer.remote;
    }
    return row;
}

std::optional<PrinterRecord> printer_record_from_wmi_row(Win32PrinterRow row) {
    // Trimming serves the test alone: the record takes the name as it stands, outer white space
    // included.
    if (!row.Name || fw::trim_white_space(*row.Name).empty()) return std::nullopt;
    PrinterRecord record;
    record.name = std::move(*row.Name);
    record.driver_name = row.DriverName ? std::move(*row.DriverName) : "Unknown";
    record.port_name = row.PortName ? std::move(*row.PortName) : "Unknown";
    record.printer_type = classify_printer(record.name, record.driver_name);
    record.is_default = row.Default.value_or(false);
    record.status = printer_status_text(row.PrinterStatus);
    record.shared = row.Shared;
    record.local = row.Local;
    record.network = row.Network;
    return record;
}

fw::Result<std::vector<PrinterRecord>> query_wmi_printers(platform::cups::PrintSystem& system) {
    auto printers = system.list_printers();
    if (!printers) return fw::make_error(query_failure_text(printers.failure()));
    std::vector<PrinterRecord> records;
    for (const auto& printer : *printers) {
        if (auto record = printer_record_from_wmi_row(read_wmi_printer_row(printer))) {
            records.push_back(std::move(*record));
        }
    }
    // An empty list is still a success: callers turn to the destination names only when the query
    // itself failed, not when the server has no usable queue.
    return records;
}

fw::Result<std::vector<std::string>> enum_printers_winapi(platform::cups::PrintSystem& system) {
    auto names = system.destination_names();
    if (!names) {
        return fw::make_error("EnumPrinters first call failed, code: " + std::to_string(names.status()));
    }
    return std::move(names).value();
}

std::variant<std::vector<std::string>, PrinterError> get_printer_names(platform::cups::PrintSystem& system) {
    auto records = query_wmi_printers(system);
    if (records) {
        std::vector<std::string> names;
        for (auto& record : *records) names.push_back(std::move(record.name));
        return names;
    }
    write_error_line("Failed to get printers via WMI: " + records.error());
    auto names = enum_printers_winapi(system);
    if (names) return std::move(names).value();
    write_error_line("Failed to get printers via WinAPI: " + names.error());
    // The server's failure is the one returned, since it was the first choice; the destination
    // list's failure shows only on standard error.
    return PrinterError{PrinterError::Kind::Wmi, records.error()};
}

}  // namespace tiklon::printers
