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

struct Geometry {
    double width, height, offset_x, offset_y;
};

fw::Result<Stream> build_stream(Path path, const printing::Image& image, const Geometry& g,
                                std::int32_t dpi, std::int32_t depth) {
    switch (path) {
        case Path::Zpl:
            return build_zpl_commands(image, g.width, g.height, g.offset_x, g.offset_y, dpi, depth);
        case Path::Tspl:
            return build_tspl_commands(image, g.width, g.height, g.offset_x, g.offset_y, dpi, depth);
        case Path::Epl:
            return build_epl_commands(image, g.width, g.height, g.offset_x, g.offset_y, dpi, depth);
        default:
            return build_cpcl_commands(image, g.height, g.offset_x, g.offset_y, dpi, depth);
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

    // Decoded once, straight into the form and the orientation the path prints: grey rows for
    // the printer languages, the colours for the raster job.
    const bool turn = payload.rotate90.value_or(false);
    const printing::PixelForm form =
        path == Path::Other ? printing::PixelForm::Colour : printing::PixelForm::Grey;
    auto image = printing::decode_base64_image(payload.image_data, {form, turn});
    if (!image) return std::move(image).take_error();
    const std::int32_t depth = payload.print_depth.value_or(kDefaultPrintDepth);
    Geometry g{payload.width, payload.height, payload.offset_x, payload.offset_y};
    if (turn) g = Geometry{payload.height, payload.width, payload.offset_y, payload.offset_x};

    if (path != Path::Other) {
        // Every copy is the same stream: built once, sent as one job per copy.
        auto stream = build_stream(path, *image, g, dpi, depth);
        if (!stream) return std::move(stream).take_error();
        for (int i = 0; i < copies; ++i) {
            auto sent = targets.send_raw(payload.printer_name, *stream, g.width, g.height);
            if (!sent) return sent;
        }
        return fw::ok();
    }

    std::string image_text = payload.image_data;
    if (turn) {
        auto png = printing::encode_png(*image);
        if (!png) return fw::make_error("Failed to encode rotated image: " + png.error());
        image_text = "data:image/png;base64," + printing::encode_base64(png->data(), png->size());
    }
    return targets.print_image(
        printing::ImagePrintRequest{payload.printer_name, std::move(image_text), g.width, g.height,
                                    g.offset_x, g.offset_y, dpi, false},
        copies);
}

}  // namespace tiklon::protocol_printing
