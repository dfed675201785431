// The bodies of the two image print commands: a ready label image printed through the image print
// job. They take the request as a record; reading it from a call is the arms' work.
#pragma once

#include "framework/result.h"
#include "platform/cups/print_system.h"
#include "printing_win/image_job.h"

namespace tiklon::printing_cross_platform {

// Prints the image as it is: a rotation in the request is not applied.
fw::Result<void> print_raw_image(platform::cups::PrintSystem& system, printing_win::ImagePrintRequest request);
// Prints the image, turned clockwise first when the request asks.
fw::Result<void> print_raw_image_cross_platform(platform::cups::PrintSystem& system, const printing_win::ImagePrintRequest& request);

}  // namespace tiklon::printing_cross_platform
