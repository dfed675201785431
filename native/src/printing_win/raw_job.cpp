/*
 * Sends a ready byte stream to a printer as one raw job, in a fixed order: open the queue, set the
 * label's paper, create the job, start its document, write the bytes, finish. The paper comes
 * before the job because it applies to the jobs that follow on the queue. Once a job id exists,
 * each failing step cancels that job before its error is returned.
 */
#include "printing_win/raw_job.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace tiklon::printing_win {
namespace {

constexpr const char* kJobName = "Label Designer Print";

int tenths(double mm) {
    // NaN is caught first because std::max(NaN, 1.0) would hand the NaN back, and casting that to
    // int is undefined.
    const double at_least_one = std::isnan(mm) ? 1.0 : std::max(mm, 1.0);
    // The cap is applied while the value is still a double, so a huge or infinite size never
    // reaches the cast out of range. 50.04 mm gives 500, 0.3 mm gives 10 and 4000 mm gives 32767.
    return static_cast<int>(std::min(std::round(at_least_one * 10), 32767.0));
}

fw::Error failed(std::string_view what, const platform::cups::PrintFailure& failure) {
    return fw::make_error(std::string(what) + " (Error code: 0x" +
                          platform::cups::status_hex(failure.status) + ")");
}

}  // namespace

platform::cups::LabelMedia label_media(double width_mm, double height_mm, bool landscape) {
    return platform::cups::LabelMedia{tenths(width_mm), tenths(height_mm), landscape};
}

platform::cups::LabelMedia apply_custom_label_form(platform::cups::PrintQueue& queue, double width_mm,
                                                   double height_mm, bool landscape) {
    const auto media = label_media(width_mm, height_mm, landscape);
    queue.apply_label_media(media);
    return media;
}

fw::Result<void> send_raw_print_job(const std::string& printer_name,
                                    std::span<const std::uint8_t> stream, double label_width_mm,
                                    double label_height_mm) {
    return send_raw_print_job(platform::cups::print_system(), printer_name, stream, label_width_mm,
                              label_height_mm);
}

fw::Result<void> send_raw_print_job(platform::cups::PrintSystem& system, const std::string& printer_name,
                                    std::span<const std::uint8_t> stream, double label_width_mm,
                                    double label_height_mm) {
    auto opened = system.open_printer(printer_name);
    if (!opened) {
        return failed("Failed to open printer '" + printer_name + "'", opened.failure());
    }
    platform::cups::PrintQueue& queue = **opened;
    // The sides are not swapped; the flag alone carries the orientation. 100 x 50 mm gives 1000
    // and 500 with landscape true, and a square label counts as portrait.
    apply_custom_label_form(queue, label_width_mm, label_height_mm,
                            label_width_mm > label_height_mm);

    auto job = queue.create_job(kJobName);
    if (!job) return failed("Failed to start print job", job.failure());
    const int job_id = *job;

    auto started = queue.start_document(job_id, kJobName, platform::cups::DocumentFormat::Raw);
    if (!started) {
        queue.cancel_job(job_id);
        return failed("Failed to start print page", started.failure());
    }
    // The size is passed explicitly, so zero bytes inside the stream do not end it.
    const std::string_view bytes(reinterpret_cast<const char*>(stream.data()), stream.size());
    auto written = queue.write_document(bytes);
    if (!written) {
        queue.cancel_job(job_id);
        return failed("Failed to write to printer", written.failure());
    }
    // A write can succeed and still take fewer bytes. A stream cut inside a command or graphic is
    // no valid label, so a short count is treated as a failure.
    if (*written != stream.size()) {
        queue.cancel_job(job_id);
        return fw::make_error("Incomplete data write: Expected " + std::to_string(stream.size()) +
                              " bytes, actually wrote " + std::to_string(*written) + " bytes");
    }
    auto finished = queue.finish_document();
    if (!finished) {
        queue.cancel_job(job_id);
        return failed("Failed to end print job", finished.failure());
    }
    return fw::ok();
}

}  // namespace tiklon::printing_win
