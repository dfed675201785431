// The arms of print_raw_image and print_raw_image_cross_platform: each runs in a task of its
// own, reads its keys in order, waits for the image print job and answers null or its error.
#pragma once

#include <string_view>

#include "framework/command.h"
#include "framework/result.h"
#include "printing_win/image_job.h"

namespace tiklon::lib {

// printerName, imageBase64, labelWidthMm, labelHeightMm, offsetXMm, offsetYMm, dpi and, when
// `with_rotate90`, rotate90, read in that order; the error is the first refusal, naming `command`.
fw::Result<printing_win::ImagePrintRequest> read_image_print_request(const fw::CommandCall& call,
                                                                     std::string_view command, bool with_rotate90);

void invoke_print_raw_image(fw::CommandCall& call);
void invoke_print_raw_image_cross_platform(fw::CommandCall& call);

}  // namespace tiklon::lib
