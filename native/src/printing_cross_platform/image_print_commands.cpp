/*
 * Builds an ImagePrintRequest from a command call and hands it to the image print job. Both
 * commands go through read_and_print, differing in the name they pass for errors and in whether
 * rotate90 is read. The first refused argument ends the reading, and its error returns before the
 * job is called.
 */
#include "printing_cross_platform/image_print_commands.h"

#include "framework/args.h"

namespace tiklon::printing {

fw::Result<ImagePrintRequest> read_image_print_request(const fw::CommandCall& call,
                                                       std::string_view command, bool with_rotate90) {
    ImagePrintRequest request;
    auto printer_name = fw::read_text_argument(call, command, "printerName");
    if (!printer_name) return std::move(printer_name).take_error();
    request.printer_name = std::move(*printer_name);
    auto image = fw::read_text_argument(call, command, "imageBase64");
    if (!image) return std::move(image).take_error();
    request.image_base64 = std::move(*image);

    struct DoubleKey {
        const char* key;
        double ImagePrintRequest::*field;
    };
    // The order here is the reading order, so it settles which error is returned: if labelWidthMm
    // and offsetYMm are both refused, the caller sees only the one for labelWidthMm.
    static constexpr DoubleKey kDoubles[] = {
        {"labelWidthMm", &ImagePrintRequest::label_width_mm},
        {"labelHeightMm", &ImagePrintRequest::label_height_mm},
        {"offsetXMm", &ImagePrintRequest::offset_x_mm},
        {"offsetYMm", &ImagePrintRequest::offset_y_mm},
    };
    for (const auto& [key, field] : kDoubles) {
        auto value = fw::read_double_argument(call, command, key);
        if (!value) return std::move(value).take_error();
        request.*field = *value;
    }
    // Only a fallback: the job prefers a positive resolution reported by the printer, and uses 203
    // when neither is positive.
    auto dpi = fw::read_optional_int32_argument(call, command, "dpi");
    if (!dpi) return std::move(dpi).take_error();
    request.dpi = *dpi;
    // When not read, rotate90 stays unset, which the job takes as no turn, and a malformed value
    // cannot refuse the call.
    if (with_rotate90) {
        auto rotate90 = fw::read_optional_bool_argument(call, command, "rotate90");
        if (!rotate90) return std::move(rotate90).take_error();
        request.rotate90 = *rotate90;
    }
    return request;
}

namespace {

fw::Result<void> read_and_print(printsys::PrintSystem& system, const fw::CommandCall& call,
                                std::string_view command, bool with_rotate90) {
    auto request = read_image_print_request(call, command, with_rotate90);
    if (!request) return std::move(request).take_error();
    return print_image_job(system, *request);
}

}  // namespace

fw::Result<void> print_raw_image(printsys::PrintSystem& system, const fw::CommandCall& call) {
    return read_and_print(system, call, "print_raw_image", false);
}

fw::Result<void> print_raw_image_cross_platform(printsys::PrintSystem& system,
                                                const fw::CommandCall& call) {
    return read_and_print(system, call, "print_raw_image_cross_platform", true);
}

}  // namespace tiklon::printing
