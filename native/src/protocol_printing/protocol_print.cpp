#include "protocol_printing/protocol_print.h"

#include <string_view>

#include "printing/image.h"
#include "printing_win/raw_job.h"
#include "protocol_printing/command_streams.h"

namespace tiklon::protocol_printing {
namespace {

constexpr std::int32_t kDefaultDpi = 203;
constexpr std::int32_t kDefaultPrintDepth = 12;

enum class Path { Raster, Zpl, Tspl, Epl, Cpcl, Other };

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The whole text is compared, blanks included.
Path path_of(std::string_view protocol) {
    static constexpr struct {
        std::string_view name;
        Path path;
    } kNames[] = {{"windows_printing", Path::Raster}, {"macos_printing", Path::Raster},
                  {"ZPL", Path::Zpl},  {"TSPL", Path::Tspl},
                  {"EPL", Path::Epl},  {"CPCL", Path::Cpcl}};
    for (const auto& entry : kNames) {
        if (equals_ignoring_ascii_case(protocol, entry.name)) return entry.path;
    }
    return Path::Other;
}

// The printer language of a path of Path::Zpl ... Path::Cpcl.
PrinterLanguage language_of(Path path) {
    switch (path) {
        case Path::Zpl: return PrinterLanguage::Zpl;
        case Path::Tspl: return PrinterLanguage::Tspl;
        case Path::Epl: return PrinterLanguage::Epl;
        default: return PrinterLanguage::Cpcl;
    }
}

}  // namespace

PrintTargets system_print_targets() {
    return PrintTargets{
        [](const std::string& printer, std::span<const std::uint8_t> stream, double w, double h) {
            return printing::send_raw_print_job(printer, stream, w, h);
        },
        [](const printing::ImagePrintRequest& request, int copies) {
            return printing::print_image_job(request, copies);
        },
    };
}

fw::Result<void> print_label_protocol(const ProtocolPrintPayload& payload,
                                      const PrintTargets& targets) {
    const std::int32_t dpi = payload.dpi.value_or(kDefaultDpi);
    const int copies = payload.copies >= 2 ? payload.copies : 1;
    const Path path = path_of(payload.protocol);

    if (path == Path::Raster) {
        // The raster job decodes and turns the image itself, once for all the copies.
        return targets.print_image(
            printing::ImagePrintRequest{payload.printer_name, payload.image_data, payload.width,
                                        payload.height, payload.offset_x, payload.offset_y, dpi,
                                        payload.rotate90},
            copies);
    }

    const bool turn = payload.rotate90.value_or(false);
    const std::int32_t depth = payload.print_depth.value_or(kDefaultPrintDepth);
    const LabelPlacement at = turn ? LabelPlacement{payload.height, payload.width, payload.offset_y, payload.offset_x}
                                   : LabelPlacement{payload.width, payload.height, payload.offset_x, payload.offset_y};

    if (path != Path::Other) {
        // One pass over the file's rows: each is packed by the language's rule as it is decoded
        // and written into the stream (a turned label is packed into its bitmap first). The
        // stream is built once and sent as one job per copy.
        const PrinterLanguage language = language_of(path);
        auto stream = [&]() -> fw::Result<Stream> {  // the decoder goes once its stream is made
            auto rows = printing::decode_base64_rows(payload.image_data, dot_rule(language), turn);
            if (!rows) return std::move(rows).take_error();
            return build_commands(language, **rows, at, dpi, depth);
        }();
        if (!stream) return std::move(stream).take_error();
        for (int i = 0; i < copies; ++i) {
            auto sent = targets.send_raw(payload.printer_name, *stream, at.width_mm, at.height_mm);
            if (!sent) return sent;
        }
        return fw::ok();
    }

    // Decoded once, straight into the orientation the raster job prints.
    auto image = printing::decode_base64_image(payload.image_data, {printing::PixelForm::Colour, turn});
    if (!image) return std::move(image).take_error();
    std::string image_text = payload.image_data;
    if (turn) {
        auto png = printing::encode_png(*image);
        if (!png) return fw::make_error("Failed to encode rotated image: " + png.error());
        image_text = "data:image/png;base64," + printing::encode_base64(png->data(), png->size());
    }
    return targets.print_image(
        printing::ImagePrintRequest{payload.printer_name, std::move(image_text), at.width_mm, at.height_mm,
                                    at.offset_x_mm, at.offset_y_mm, dpi, false},
        copies);
}

}  // namespace tiklon::protocol_printing
