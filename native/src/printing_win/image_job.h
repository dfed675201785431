// The image print job: one label image printed as one raster page, one image pixel per device
// pixel, centred in the printable area of the label's paper.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/result.h"
#include "platform/cups/print_system.h"
#include "printing/image.h"
#include "printing/process_budget.h"

namespace tiklon::printing_win {

// The image job on a printer whose queue has no driver (a raw queue): it takes printer-language
// jobs only.
inline constexpr std::string_view kNoDriver =
    "Failed to create printer device context: the printer has no driver that prints images (a raw queue); "
    "print to it in its printer language (ZPL, TSPL, EPL or CPCL)";

struct ImagePrintRequest {
    std::string printer_name;
    std::string image_base64;  // image text: a data URL whose piece after the comma is base64
    double label_width_mm = 0;
    double label_height_mm = 0;
    double offset_x_mm = 0;  // not applied: the image is placed by centring alone
    double offset_y_mm = 0;
    // The resolution to compose at when the printer reports none (203 when absent as well).
    std::optional<std::int32_t> dpi;
    std::optional<bool> rotate90;  // only a present true turns the image clockwise
};

// Cleans the printer name (trailing U+0000 and surrounding white space), decodes and perhaps
// turns the image, then prints it `copies` times (at least once), each copy a job of its own.
// Blocking: the commands that print run on the blocking pool. Errors: "Printer name is empty",
// the image decoding texts, and those of print_image_gdi.
fw::Result<void> print_image_job(const ImagePrintRequest& request, int copies = 1);
fw::Result<void> print_image_job(platform::cups::PrintSystem& system, const ImagePrintRequest& request, int copies = 1);

// print_image_job's page print, blocking: the label's paper (portrait), the page composed at the
// printer's resolution (its printer-resolution-default, else `fallback_dpi`, else 203) once, then
// sent as one page in a job named "Address Label Print" for each copy; the first failed copy ends
// the run. A printer without a driver is refused with kNoDriver before anything is set or sent.
// `hold` is the job's share of the image budget, which counts the image already; the page and its
// PNG are taken from it as they are made.
fw::Result<void> print_image_gdi(platform::cups::PrintSystem& system, const std::string& printer_name,
                                 const printing::Image& image, double label_width_mm, double label_height_mm,
                                 std::optional<std::int32_t> fallback_dpi, int copies,
                                 printing::ProcessBudget::Hold& hold);

// The page as the printer receives it: `page_width` x `page_height` white RGB pixels with the
// image's colour (alpha ignored) at ((page_width - w) / 2, (page_height - h) / 2), or at 0 on a
// side where the image is as large as the page or larger; what lies outside is cut off.
printing::Image compose_page(const printing::Image& image, std::uint32_t page_width, std::uint32_t page_height);

}  // namespace tiklon::printing_win
