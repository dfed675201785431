#include "protocol_printing/protocol_print.h"

#include <string_view>

#include "framework/text.h"
#include "printing/image.h"
#include "printing_win/raw_job.h"
#include "protocol_printing/language_table.h"

namespace tiklon::protocol_printing {
namespace {

constexpr std::int32_t kDefaultDpi = 203;
constexpr std::int32_t kDefaultPrintDepth = 12;

// The protocols that print the image as a page through the print system rather than in a
// printer language.
constexpr std::string_view kPageProtocols[] = {"windows_printing", "macos_printing"};

bool names_page_printing(std::string_view protocol) {
    for (const std::string_view name : kPageProtocols) {
        if (fw::equals_ignoring_ascii_case(protocol, name)) return true;
    }
    return false;
}

}  // namespace

PrintTargets system_print_targets() {
    return PrintTargets{
        [](const std::string& printer, std::span<const std::uint8_t> stream, double w, double h) {
            return printing_win::send_raw_print_job(printer, stream, w, h);
        },
        [](const printing_win::ImagePrintRequest& request, int copies) {
            return printing_win::print_image_job(request, copies);
        },
    };
}

fw::Result<void> print_label_protocol(ProtocolPrintPayload payload, const PrintTargets& targets) {
    const std::int32_t dpi = payload.dpi.value_or(kDefaultDpi);
    const int copies = payload.copies >= 2 ? payload.copies : 1;

    if (names_page_printing(payload.protocol)) {
        // The raster job decodes and turns the image itself, once for all the copies.
        return targets.print_image(
            printing_win::ImagePrintRequest{std::move(payload.printer_name), std::move(payload.image_data),
                                            payload.width, payload.height, payload.offset_x, payload.offset_y, dpi,
                                            payload.rotate90},
            copies);
    }

    const bool turn = payload.rotate90.value_or(false);
    const std::int32_t depth = payload.print_depth.value_or(kDefaultPrintDepth);
    const LabelPlacement at = turn ? LabelPlacement{payload.height, payload.width, payload.offset_y, payload.offset_x}
                                   : LabelPlacement{payload.width, payload.height, payload.offset_x, payload.offset_y};

    if (const PrinterLanguage* language = find_printer_language(payload.protocol)) {
        // One pass over the file's rows: each is packed by the language's rule as it is decoded
        // and written into the stream (a turned label is packed into its bitmap first). The
        // stream is built once and sent as one job per copy.
        auto stream = [&]() -> fw::Result<Stream> {  // the decoder goes once its stream is made
            auto rows = printing::decode_base64_rows(payload.image_data, language->dots, turn);
            if (!rows) return std::move(rows).take_error();
            return build_commands(*language, **rows, at, dpi, depth);
        }();
        if (!stream) return std::move(stream).take_error();
        for (int i = 0; i < copies; ++i) {
            auto sent = targets.send_raw(payload.printer_name, *stream, at.width_mm, at.height_mm);
            if (!sent) return sent;
        }
        return fw::ok();
    }

    // Any other protocol prints the image as a page at the label's size, decoded once, straight
    // into the orientation the raster job prints. The decode's share of the image budget is given
    // back before the raster job takes its own: one job waiting for room while it holds some
    // could wait for ever.
    std::string image_text;
    {
        printing::ProcessBudget::Hold hold;
        auto image = printing::decode_base64_image(payload.image_data, {printing::PixelForm::Colour, turn}, hold);
        if (!image) return std::move(image).take_error();
        if (turn) {
            auto png = printing::encode_png(*image, hold);
            if (!png) return fw::make_error("Failed to encode rotated image: " + png.error());
            image_text = "data:image/png;base64," + printing::encode_base64(png->data(), png->size());
        }
    }
    if (!turn) image_text = std::move(payload.image_data);
    return targets.print_image(
        printing_win::ImagePrintRequest{payload.printer_name, std::move(image_text), at.width_mm, at.height_mm,
                                    at.offset_x_mm, at.offset_y_mm, dpi, false},
        copies);
}

}  // namespace tiklon::protocol_printing
