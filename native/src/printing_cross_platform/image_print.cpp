#include "printing_cross_platform/image_print.h"

namespace tiklon::printing {

fw::Result<void> print_raw_image(printsys::PrintSystem& system, ImagePrintRequest request) {
    request.rotate90.reset();
    return print_image_job(system, request);
}

fw::Result<void> print_raw_image_cross_platform(printsys::PrintSystem& system, const ImagePrintRequest& request) {
    return print_image_job(system, request);
}

}  // namespace tiklon::printing
