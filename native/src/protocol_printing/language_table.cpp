#include "protocol_printing/language_table.h"

#include "protocol_printing/cpcl.h"
#include "protocol_printing/epl.h"
#include "protocol_printing/tspl.h"
#include "protocol_printing/zpl.h"

namespace tiklon::protocol_printing {
namespace {

const PrinterLanguage* const kLanguages[] = {&kZpl, &kTspl, &kEpl, &kCpcl};

}  // namespace

std::span<const PrinterLanguage* const> printer_languages() { return kLanguages; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

const PrinterLanguage* find_printer_language(std::string_view protocol) {
    for (const PrinterLanguage* language : kLanguages) {
        if (equals_ignoring_ascii_case(protocol, language->name)) return language;
    }
    return nullptr;
}

}  // namespace tiklon::protocol_printing
