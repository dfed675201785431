#include "printing_win/image_job.h"

#include <algorithm>
#include <cstring>

#include "framework/text.h"
#include "printing_win/raw_job.h"

namespace tiklon::printing_win {
namespace {

constexpr const char* kJobName = "Address Label Print";
constexpr std::int32_t kDefaultDpi = 203;
// A page beyond this many pixels is not composed: it would take gigabytes for one label.
constexpr std::uint64_t kMaxPagePixels = std::uint64_t{1} << 27;

fw::Error failed(std::string_view what, const platform::cups::PrintFailure& failure) {
    return fw::make_error(std::string(what) + " (Error: 0x" + platform::cups::status_hex(failure.status) +
                          ")");
}

std::string cleaned_printer_name(std::string name) {
    while (!name.empty() && name.back() == '\0') name.pop_back();
    return std::string(fw::trim_white_space(name));
}

// Device pixels of a length in hundredths of a millimetre.
std::int32_t hundredths_to_dots(int hundredths, std::int32_t dpi) {
    return printing::mm_to_dots(hundredths / 100.0, dpi);
}

// One job of one page; a failed step cancels it, so that nothing half-sent prints.
fw::Result<void> send_page(platform::cups::PrintQueue& queue, std::string_view png) {
    auto job = queue.create_job(kJobName);
    if (!job) return failed("Failed to start print job", job.failure());
    auto started = queue.start_document(*job, kJobName, platform::cups::DocumentFormat::Png);
    if (!started) {
        queue.cancel_job(*job);
        return failed("Failed to start print page", started.failure());
    }
    auto written = queue.write_document(png);
    if (!written || *written != png.size()) {
        queue.cancel_job(*job);
        return fw::make_error("Failed to draw image to printer device, return value: 0");
    }
    if (!queue.finish_document()) {
        queue.cancel_job(*job);
        return fw::make_error("Failed to end print document");
    }
    return fw::ok();
}

}  // namespace

printing::Image compose_page(const printing::Image& image, std::uint32_t page_width, std::uint32_t page_height) {
    printing::Image page;
    page.width = page_width;
    page.height = page_height;
    page.color = printing::ColorType::Rgb8;
    page.pixels.assign(std::size_t{page_width} * page_height * 3, 0xFF);

    const std::uint32_t x0 = image.width < page_width ? (page_width - image.width) / 2 : 0;
    const std::uint32_t y0 = image.height < page_height ? (page_height - image.height) / 2 : 0;
    const std::uint32_t columns = std::min(image.width, page_width - x0);
    const std::uint32_t rows = std::min(image.height, page_height - y0);
    // Row by row from the image itself: no converted copy of it is made.
    const std::size_t step = printing::channel_count(image.color);
    const bool grey = image.color == printing::ColorType::L8 || image.color == printing::ColorType::La8;
    for (std::uint32_t y = 0; y < rows; ++y) {
        const std::uint8_t* from = image.pixels.data() + std::size_t{y} * image.width * step;
        std::uint8_t* to = page.pixels.data() + (std::size_t{y0 + y} * page_width + x0) * 3;
        for (std::uint32_t x = 0; x < columns; ++x, from += step, to += 3) {
            if (grey) {
                to[0] = to[1] = to[2] = from[0];
            } else {
                std::memcpy(to, from, 3);
            }
        }
    }
    return page;
}

fw::Result<void> print_image_gdi(platform::cups::PrintSystem& system, const std::string& printer_name,
                                 const printing::Image& image, double label_width_mm, double label_height_mm,
                                 std::optional<std::int32_t> fallback_dpi, int copies,
                                 printing::ProcessBudget::Hold& hold) {
    auto opened = system.open_printer(printer_name);
    if (!opened) return failed("Failed to open printer", opened.failure());
    platform::cups::PrintQueue& queue = **opened;
    // Without a driver the page would reach the device as a PNG file, which a label printer
    // prints as garbage or not at all. Nothing is touched: no paper set, no job made.
    if (!queue.has_driver()) return fw::make_error(std::string(kNoDriver));
    // Always portrait: the page is composed the way round the image is.
    const auto media = apply_custom_label_form(queue, label_width_mm, label_height_mm, false);

    const auto caps = queue.capabilities();
    std::int32_t dpi = kDefaultDpi;
    if (caps.resolution_dpi && *caps.resolution_dpi > 0) {
        dpi = *caps.resolution_dpi;
    } else if (fallback_dpi && *fallback_dpi > 0) {
        dpi = *fallback_dpi;
    }

    // The printable area: the printer's paper for the label less its margins, or the label
    // itself where the printer has no paper list.
    const int paper_width = caps.media_width > 0 ? caps.media_width : media.width_tenths * 10;
    const int paper_length = caps.media_length > 0 ? caps.media_length : media.height_tenths * 10;
    const std::int64_t width = std::int64_t{hundredths_to_dots(paper_width, dpi)} -
                               hundredths_to_dots(caps.left_margin, dpi) -
                               hundredths_to_dots(caps.right_margin, dpi);
    const std::int64_t height = std::int64_t{hundredths_to_dots(paper_length, dpi)} -
                                hundredths_to_dots(caps.top_margin, dpi) -
                                hundredths_to_dots(caps.bottom_margin, dpi);
    if (width <= 0 || height <= 0 || static_cast<std::uint64_t>(width * height) > kMaxPagePixels) {
        return fw::make_error("Failed to get printer printable area");
    }

    // The page lives until its PNG is made; the PNG until the last copy is sent.
    const std::uint64_t page_bytes = static_cast<std::uint64_t>(width * height) * 3;
    hold.take(page_bytes);
    auto png = printing::encode_png(
        compose_page(image, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)), hold);
    hold.give_back(page_bytes);
    if (!png) return fw::make_error("Failed to draw image to printer device, return value: 0");

    // One page for every copy: each copy is a job of its own, the first failure ends the run and
    // the copies before it stay printed.
    const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
    for (int copy = 0; copy < std::max(copies, 1); ++copy) {
        if (auto sent = send_page(queue, bytes); !sent) return sent;
    }
    return fw::ok();
}

fw::Result<void> print_image_job(const ImagePrintRequest& request, int copies) {
    return print_image_job(platform::cups::print_system(), request, copies);
}

fw::Result<void> print_image_job(platform::cups::PrintSystem& system, const ImagePrintRequest& request, int copies) {
    std::string name = cleaned_printer_name(request.printer_name);
    if (name.empty()) return fw::make_error("Printer name is empty");

    const bool turn = request.rotate90.value_or(false);
    // The print's one share of the process's image budget: its decode, image, page and PNG.
    printing::ProcessBudget::Hold hold;
    auto image = printing::decode_base64_image(request.image_base64, {printing::PixelForm::Colour, turn}, hold);
    if (!image) return std::move(image).take_error();
    double width_mm = request.label_width_mm;
    double height_mm = request.label_height_mm;
    if (turn) std::swap(width_mm, height_mm);

    return print_image_gdi(system, name, *image, width_mm, height_mm, request.dpi, copies, hold);
}

}  // namespace tiklon::printing_win
