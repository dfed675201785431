// The print commands' arms and the print request's payload reader.
#pragma once

#include "framework/command.h"
#include "framework/json.h"
#include "framework/result.h"
#include "protocol_printing/protocol_print.h"

namespace tiklon::lib {

// The value under `payload`: an object (members in byte order, missing fields in declaration
// order) or an array of the 11 fields; the error is the refusal detail.
fw::Result<protocol_printing::ProtocolPrintPayload> read_protocol_print_payload(const fw::Json& value);

// print_label_protocol, run in its own task: reads `payload`, prints, answers null or the first
// error text.
void invoke_print_label_protocol(fw::CommandCall& call);

}  // namespace tiklon::lib
