// The label's paper on a printer, and the RAW job that sends a ready printer-language stream.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "framework/result.h"
#include "platform/cups/print_system.h"

namespace tiklon::printing_win {

// The label's paper: each side raised to at least 1 mm (NaN counts as 1), in tenths of a
// millimetre rounded half away from zero and kept within 1 … 32767.
platform::cups::LabelMedia label_media(double width_mm, double height_mm, bool landscape);

// Sets the label's paper (media "Custom.{w}x{h}mm") for the jobs that follow on `queue`. The
// paper travels with each job, so nothing is stored in the user's settings: prints running at
// the same time cannot overwrite each other's, or the user's, options.
platform::cups::LabelMedia apply_custom_label_form(platform::cups::PrintQueue& queue, double width_mm,
                                                   double height_mm, bool landscape);

// Sends `stream` to the printer as one RAW job named "Label Designer Print" on the label's paper
// (landscape when wider than long) and returns once the server has queued it. The name is used
// exactly as given. A step that fails cancels the job, so that nothing half-sent prints.
fw::Result<void> send_raw_print_job(const std::string& printer_name,
                                    std::span<const std::uint8_t> stream, double label_width_mm,
                                    double label_height_mm);
fw::Result<void> send_raw_print_job(platform::cups::PrintSystem& system, const std::string& printer_name,
                                    std::span<const std::uint8_t> stream, double label_width_mm,
                                    double label_height_mm);

}  // namespace tiklon::printing_win
