#include "lib/image_print_arms.h"

#include "lib/answer.h"
#include "printing_cross_platform/image_print_commands.h"

namespace tiklon {

void invoke_print_raw_image(fw::CommandCall& call) {
    answer(call, printing::print_raw_image(printsys::print_system(), call));
}

void invoke_print_raw_image_cross_platform(fw::CommandCall& call) {
    answer(call, printing::print_raw_image_cross_platform(printsys::print_system(), call));
}

}  // namespace tiklon
