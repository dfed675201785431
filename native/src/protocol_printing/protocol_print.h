// The print dialog's request: one label image printed `copies` times, in a printer language as
// RAW jobs or as raster pages.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "framework/result.h"
#include "printing_win/image_job.h"

namespace tiklon::protocol_printing {

// The argument `payload` of print_label_protocol; the JSON keys are camelCase.
struct ProtocolPrintPayload {
    std::string printer_name;  // printerName
    std::string image_data;    // imageData: a PNG data URL
    double width = 0;          // millimetres
    double height = 0;
    double offset_x = 0;       // offsetX
    double offset_y = 0;       // offsetY
    std::int32_t copies = 0;   // below 1 counts as 1
    std::optional<std::int32_t> dpi;  // 203 when absent
    std::string protocol;
    std::optional<bool> rotate90;
    std::optional<std::int32_t> print_depth;  // printDepth, 12 when absent
};

// Where the copies go: the RAW job (one per copy) and the raster job (all copies of one page),
// replaceable in tests.
struct PrintTargets {
    std::function<fw::Result<void>(const std::string& printer_name,
                                   std::span<const std::uint8_t> stream, double label_width_mm,
                                   double label_height_mm)>
        send_raw;
    std::function<fw::Result<void>(const printing_win::ImagePrintRequest& request, int copies)> print_image;
};

// The RAW job and the raster job of the printing layer.
PrintTargets system_print_targets();

// Prints every copy, one after the other; the first failure ends the request with its text. The
// stream, or the page, is made once for all the copies. The payload is taken by value: its image
// text, which may be megabytes, moves on to the raster job rather than being copied.
fw::Result<void> print_label_protocol(ProtocolPrintPayload payload, const PrintTargets& targets);

}  // namespace tiklon::protocol_printing
