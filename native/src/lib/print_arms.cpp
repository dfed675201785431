/*
 * Turns the page's print request into a ProtocolPrintPayload and passes it to the protocol
 * printer. The field table drives the generic record reader; the arm stops if reading is refused,
 * drops the raw call body, then prints on the system's targets and answers the result.
 */
#include "lib/print_arms.h"

#include "lib/answer.h"
#include "lib/record_reader.h"

namespace tiklon::lib {
namespace {

using protocol_printing::ProtocolPrintPayload;

// The order of rows is part of the format: an array is read by it, and missing fields are reported
// by it. `optional_field` spares a member only in the object form; an array of 10 is refused with
// "invalid length 10, expected struct ProtocolPrintPayload with 11 elements".
constexpr RecordField<ProtocolPrintPayload> kPayloadFields[] = {
    required_field<&ProtocolPrintPayload::printer_name, &fw::convert_text>("printerName"),
    required_field<&ProtocolPrintPayload::image_data, &fw::convert_text>("imageData"),
    required_field<&ProtocolPrintPayload::width, &fw::convert_double>("width"),
    required_field<&ProtocolPrintPayload::height, &fw::convert_double>("height"),
    required_field<&ProtocolPrintPayload::offset_x, &fw::convert_double>("offsetX"),
    required_field<&ProtocolPrintPayload::offset_y, &fw::convert_double>("offsetY"),
    required_field<&ProtocolPrintPayload::copies, &convert_int32>("copies"),
    optional_field<&ProtocolPrintPayload::dpi, &fw::convert_optional_int32>("dpi"),
    required_field<&ProtocolPrintPayload::protocol, &fw::convert_text>("protocol"),
    optional_field<&ProtocolPrintPayload::rotate90, &fw::convert_optional_bool>("rotate90"),
    optional_field<&ProtocolPrintPayload::print_depth, &fw::convert_optional_int32>("printDepth"),
};

}  // namespace

fw::Result<ProtocolPrintPayload> read_protocol_print_payload(const fw::Json& value) {
    return read_record<ProtocolPrintPayload>(value, "ProtocolPrintPayload", kPayloadFields);
}

void invoke_print_label_protocol(fw::CommandCall& call) {
    auto payload = fw::read_record_argument(call, "print_label_protocol", "payload",
                                            read_protocol_print_payload);
    if (refused(call, payload)) return;
    // The payload holds its own image text: the call's copy goes before the print begins.
    call.body = fw::Json();
    // The payload is moved, not copied, so its image text is not held twice.
    answer(call, protocol_printing::print_label_protocol(
                     std::move(*payload), protocol_printing::system_print_targets()));
}

}  // namespace tiklon::lib
