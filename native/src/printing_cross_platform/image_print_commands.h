// The two image print commands: a ready label image printed through the image print job.
#pragma once

#include <string_view>

#include "framework/command.h"
#include "framework/result.h"
#include "platform/cups/print_system.h"
#include "printing_win/image_job.h"

namespace tiklon::printing {

// printerName, imageBase64, labelWidthMm, labelHeightMm, offsetXMm, offsetYMm, dpi and, when
// `with_rotate90`, rotate90, read in that order; the error is the first refusal, naming `command`.
fw::Result<ImagePrintRequest> read_image_print_request(const fw::CommandCall& call,
                                                       std::string_view command, bool with_rotate90);

// Reads the request (rotate90 is never read: the image prints as it is) and prints it.
fw::Result<void> print_raw_image(printsys::PrintSystem& system, const fw::CommandCall& call);
// The same, with rotate90.
fw::Result<void> print_raw_image_cross_platform(printsys::PrintSystem& system,
                                                const fw::CommandCall& call);

}  // namespace tiklon::printing
