// The printer commands' arms, and the JSON form of a printer record.
#pragma once

#include "framework/command.h"
#include "framework/json_writer.h"
#include "printers/printer_query.h"

namespace tiklon::printers {

// An object of the nine keys in field order, an absent value as null.
void write_json(fw::JsonWriter& w, const PrinterRecord& record);

}  // namespace tiklon::printers

namespace tiklon::lib {

void invoke_list_printers(fw::CommandCall& call);
void invoke_get_printer_details_command(fw::CommandCall& call);
void invoke_filter_printers(fw::CommandCall& call);
void invoke_get_printer_dpi(fw::CommandCall& call);
void invoke_debug_wmi(fw::CommandCall& call);

}  // namespace tiklon::lib
