/*
 * Turns the two image print commands into an ImagePrintRequest and answers with the print's
 * result. Both arms share one reader, which stops at the first refusal, and differ in whether
 * rotate90 is read and which print function runs. Each empties call.body between reading and
 * printing.
 */
#include "lib/image_print_arms.h"

#include "framework/args.h"
#include "lib/answer.h"
#include "printing_cross_platform/image_print.h"

namespace tiklon::lib {

fw::Result<printing_win::ImagePrintRequest> read_image_print_request(const fw::CommandCall& call,
                                                                     std::string_view command, bool with_rotate90) {
    printing_win::ImagePrintRequest request;
    auto printer_name = fw::read_text_argument(call, command, "printerName");
    if (!printer_name) return std::move(printer_name).take_error();
    request.printer_name = std::move(*printer_name);
    auto image = fw::read_text_argument(call, command, "imageBase64");
    if (!image) return std::move(image).take_error();
    request.image_base64 = std::move(*image);

    struct DoubleKey {
        const char* key;
        double printing_win::ImagePrintRequest::*field;
    };
    // The row order is the reading order, and so decides which error is seen: if labelHeightMm and
    // offsetXMm are both bad, labelHeightMm is the one refused.
    static constexpr DoubleKey kDoubles[] = {
        {"labelWidthMm", &printing_win::ImagePrintRequest::label_width_mm},
        {"labelHeightMm", &printing_win::ImagePrintRequest::label_height_mm},
        {"offsetXMm", &printing_win::ImagePrintRequest::offset_x_mm},
        {"offsetYMm", &printing_win::ImagePrintRequest::offset_y_mm},
    };
    for (const auto& [key, field] : kDoubles) {
        auto value = fw::read_double_argument(call, command, key);
        if (!value) return std::move(value).take_error();
        request.*field = *value;
    }
    auto dpi = fw::read_optional_int32_argument(call, command, "dpi");
    if (!dpi) return std::move(dpi).take_error();
    request.dpi = *dpi;
    // Without the flag the key is not looked at, so a bad rotate90 cannot refuse the call and the
    // request keeps its default.
    if (with_rotate90) {
        auto rotate90 = fw::read_optional_bool_argument(call, command, "rotate90");
        if (!rotate90) return std::move(rotate90).take_error();
        request.rotate90 = *rotate90;
    }
    return request;
}

void invoke_print_raw_image(fw::CommandCall& call) {
    auto request = read_image_print_request(call, "print_raw_image", false);
    if (refused(call, request)) return;
    call.body = fw::Json();  // the request holds its own image text
    answer(call, printing_cross_platform::print_raw_image(platform::cups::print_system(), std::move(*request)));
}

void invoke_print_raw_image_cross_platform(fw::CommandCall& call) {
    auto request = read_image_print_request(call, "print_raw_image_cross_platform", true);
    if (refused(call, request)) return;
    // Must follow the read, since the readers take their values from the call; the body's image
    // text is then not held beside the request's during the print.
    call.body = fw::Json();
    answer(call, printing_cross_platform::print_raw_image_cross_platform(platform::cups::print_system(), *request));
}

}  // namespace tiklon::lib
