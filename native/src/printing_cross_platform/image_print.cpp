/*
 * Passes both image print requests on to print_image_job; the raw one first clears the rotation in
 * its own by-value copy, so the caller's request keeps it.
 */
#include "printing_cross_platform/image_print.h"

namespace tiklon::printing_cross_platform {

fw::Result<void> print_raw_image(platform::cups::PrintSystem& system, printing_win::ImagePrintRequest request) {
    request.rotate90.reset();
    return printing_win::print_image_job(system, request);
}

fw::Result<void> print_raw_image_cross_platform(platform::cups::PrintSystem& system, const printing_win::ImagePrintRequest& request) {
    return printing_win::print_image_job(system, request);
}

}  // namespace tiklon::printing_cross_platform
