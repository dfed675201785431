/*
 * Finds a language by scanning a short table of pointers and returns the shared language object
 * itself, which lives as long as the program.
 */
#include "protocol_printing/language_table.h"

#include "framework/text.h"
#include "protocol_printing/cpcl.h"
#include "protocol_printing/epl.h"
#include "protocol_printing/tspl.h"
#include "protocol_printing/zpl.h"

namespace tiklon::protocol_printing {
namespace {

// Only addresses are stored, so the table does not depend on the order in which globals are
// initialised.
const PrinterLanguage* const kLanguages[] = {&kZpl, &kTspl, &kEpl, &kCpcl};

}  // namespace

const PrinterLanguage* find_printer_language(std::string_view protocol) {
    for (const PrinterLanguage* language : kLanguages) {
        if (fw::equals_ignoring_ascii_case(protocol, language->name)) return language;
    }
    return nullptr;
}

}  // namespace tiklon::protocol_printing
