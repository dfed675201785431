// The printer languages a print request may name: the one list of them.
#pragma once

#include <string_view>

#include "protocol_printing/printer_language.h"

namespace tiklon::protocol_printing {

// The language whose name is `protocol` without regard to ASCII case (the whole text, blanks
// included), or null.
const PrinterLanguage* find_printer_language(std::string_view protocol);

}  // namespace tiklon::protocol_printing
