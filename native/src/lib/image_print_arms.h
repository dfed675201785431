// The arms of print_raw_image and print_raw_image_cross_platform: each runs in a task of its
// own, reads its keys in order, waits for the image print job and answers null or its error.
#pragma once

#include "framework/command.h"

namespace tiklon {

void invoke_print_raw_image(fw::CommandCall& call);
void invoke_print_raw_image_cross_platform(fw::CommandCall& call);

}  // namespace tiklon
