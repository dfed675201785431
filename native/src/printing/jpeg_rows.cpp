// JPEG through libjpeg-turbo, one scanline at a time. libjpeg allocates for itself: what it needs
// is worked out from the header and counted before decompression starts, and its memory manager
// is held to that count. A warning (corrupt or missing data) ends the decode like an error, so a
// damaged file never prints half grey.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "printing/image_rows.h"

namespace tiklon::printing {
namespace {

// A progressive file may carry any number of scans, each a pass over the whole image.
constexpr int kMaxScans = 500;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void fail_with_message(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void on_message(j_common_ptr cinfo, int level) {
    if (level < 0) fail_with_message(cinfo);  // warnings mean corrupt data
}

void on_progress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "The image has more than %d scans", kMaxScans);
        std::longjmp(err->jump, 1);
    }
}

// The steps that call into libjpeg, each under its own return point. Only trivially
// destructible values live in them, so the jump skips no destructor.
bool create(jpeg_decompress_struct* d, ErrorManager* err) {
    if (setjmp(err->jump)) return false;
    jpeg_create_decompress(d);
    return true;
}

bool read_header(jpeg_decompress_struct* d, ErrorManager* err, const std::uint8_t* data,
                 std::size_t size) {
    if (setjmp(err->jump)) return false;
    jpeg_mem_src(d, data, static_cast<unsigned long>(size));
    jpeg_read_header(d, TRUE);
    switch (d->jpeg_color_space) {
        case JCS_GRAYSCALE: d->out_color_space = JCS_GRAYSCALE; break;
        case JCS_CMYK:
        case JCS_YCCK: d->out_color_space = JCS_CMYK; break;
        default: d->out_color_space = JCS_RGB; break;
    }
    jpeg_calc_output_dimensions(d);
    return true;
}

bool start_decompress(jpeg_decompress_struct* d, ErrorManager* err) {
    if (setjmp(err->jump)) return false;
    jpeg_start_decompress(d);
    return true;
}

bool read_scanline(jpeg_decompress_struct* d, ErrorManager* err, std::uint8_t* row) {
    if (setjmp(err->jump)) return false;
    JSAMPROW rows[1] = {row};
    return jpeg_read_scanlines(d, rows, 1) == 1;
}

// The whole-image coefficient buffers a progressive or multi-scan file needs, from the header.
std::uint64_t coefficient_bytes(const jpeg_decompress_struct& d) {
    if (!d.progressive_mode && d.comps_in_scan >= d.num_components) return 0;
    std::uint64_t total = 0;
    for (int i = 0; i < d.num_components; ++i) {
        const jpeg_component_info& c = d.comp_info[i];
        // Rounded up to whole MCU rows and columns, as libjpeg allocates them.
        const std::uint64_t w = (c.width_in_blocks + c.h_samp_factor - 1) / c.h_samp_factor * c.h_samp_factor;
        const std::uint64_t h = (c.height_in_blocks + c.v_samp_factor - 1) / c.v_samp_factor * c.v_samp_factor;
        total += w * h * DCTSIZE2 * sizeof(JCOEF);
    }
    return total;
}

// libjpeg's buffers that scale with the width: a few row groups per component and stage.
std::uint64_t working_bytes(const jpeg_decompress_struct& d) {
    const std::uint64_t components = d.num_components > 4 ? d.num_components : 4;
    return std::uint64_t{d.output_width} * components * 4 * DCTSIZE * d.max_v_samp_factor +
           (std::uint64_t{1} << 20);
}

class JpegRows final : public ImageRows {
public:
    explicit JpegRows(MemoryBudget& budget) : ImageRows(0, 0, ColorType::L8), budget_(budget) {
        cinfo_.err = jpeg_std_error(&err_.pub);
        err_.pub.error_exit = fail_with_message;
        err_.pub.emit_message = on_message;
        progress_.progress_monitor = on_progress;
    }

    ~JpegRows() override {
        if (created_) jpeg_destroy_decompress(&cinfo_);
        budget_.give_back(held_);
    }

    fw::Result<void> open(std::span<const std::uint8_t> file, PixelForm form);
    fw::Result<void> next_row(std::span<std::uint8_t> row) override;
    std::uint64_t pending_bytes() const override { return started_ ? 0 : own_bytes_ + scratch_bytes_; }

private:
    // A whole-image buffer beyond what was counted is refused as "backing store": too large.
    fw::Error failed() const {
        return fw::make_error(err_.pub.msg_code == JERR_NO_BACKING_STORE ? kTooLargeToDecode : err_.message);
    }
    fw::Result<void> start();

    MemoryBudget& budget_;
    jpeg_decompress_struct cinfo_{};
    ErrorManager err_{};
    jpeg_progress_mgr progress_{};
    bool created_ = false;
    bool started_ = false;
    std::uint64_t own_bytes_ = 0;      // what libjpeg will allocate for itself
    std::uint64_t scratch_bytes_ = 0;  // our row, when rows are converted
    std::uint64_t held_ = 0;           // counted for libjpeg's own buffers
    CountedBuffer scratch_;   // one decoded row when it is converted on the way
    std::size_t file_channels_ = 1;
    std::uint32_t next_y_ = 0;
    bool broken_ = false;
};

fw::Result<void> JpegRows::open(std::span<const std::uint8_t> file, PixelForm form) {
    if (!create(&cinfo_, &err_)) return failed();
    created_ = true;
    if (!read_header(&cinfo_, &err_, file.data(), file.size())) return failed();
    file_channels_ = cinfo_.out_color_space == JCS_GRAYSCALE ? 1 : cinfo_.out_color_space == JCS_CMYK ? 4 : 3;
    const ColorType color =
        file_channels_ == 1 || form == PixelForm::Grey ? ColorType::L8 : ColorType::Rgb8;
    describe(cinfo_.output_width, cinfo_.output_height, color);

    own_bytes_ = coefficient_bytes(cinfo_) + working_bytes(cinfo_);
    if (file_channels_ != channel_count(color)) scratch_bytes_ = std::uint64_t{width()} * file_channels_;
    if (own_bytes_ + scratch_bytes_ > budget_.left()) return fw::make_error(kTooLargeToDecode);
    return fw::ok();
}

fw::Result<void> JpegRows::start() {
    started_ = true;
    // libjpeg's own buffers are counted now and its memory manager held to that count: it
    // refuses the whole-image buffers of a file that would need more.
    if (!budget_.take(own_bytes_)) return fw::make_error(kTooLargeToDecode);
    held_ = own_bytes_;
    cinfo_.mem->max_memory_to_use = static_cast<long>(own_bytes_);
    if (scratch_bytes_ && !scratch_.allocate(budget_, scratch_bytes_)) return fw::make_error(kTooLargeToDecode);
    cinfo_.progress = &progress_;
    if (!start_decompress(&cinfo_, &err_)) return failed();
    return fw::ok();
}

fw::Result<void> JpegRows::next_row(std::span<std::uint8_t> row) {
    if (broken_ || next_y_ >= height()) return fw::make_error("no further row to decode");
    if (row.size() < row_bytes()) return fw::make_error("the row buffer is too small");
    if (!started_) {
        if (auto begun = start(); !begun) {
            broken_ = true;
            return begun;
        }
    }
    ++next_y_;
    const bool direct = file_channels_ == channel_count(color());
    if (!read_scanline(&cinfo_, &err_, direct ? row.data() : scratch_.data())) {
        broken_ = true;
        return failed();
    }
    if (direct) return fw::ok();
    const std::uint8_t* from = scratch_.data();
    std::uint8_t* to = row.data();
    const std::size_t w = width();
    if (file_channels_ == 4) {
        // Adobe's CMYK as libjpeg gives it: inverted, so that C × K / 255 is the red.
        for (std::size_t x = 0; x < w; ++x, from += 4) {
            std::uint8_t rgb[3];
            for (int i = 0; i < 3; ++i) rgb[i] = static_cast<std::uint8_t>((from[i] * from[3] + 127) / 255);
            if (color() == ColorType::Rgb8) {
                to[3 * x] = rgb[0], to[3 * x + 1] = rgb[1], to[3 * x + 2] = rgb[2];
            } else {
                pixels_to_luma8(rgb, ColorType::Rgb8, 1, to + x);
            }
        }
    } else {
        pixels_to_luma8(from, ColorType::Rgb8, w, to);
    }
    return fw::ok();
}

}  // namespace

fw::Result<std::unique_ptr<ImageRows>> open_jpeg_rows(std::span<const std::uint8_t> file,
                                                      PixelForm form, MemoryBudget& budget) {
    auto rows = std::make_unique<JpegRows>(budget);
    if (auto opened = rows->open(file, form); !opened) return std::move(opened).take_error();
    return std::unique_ptr<ImageRows>(std::move(rows));
}

}  // namespace tiklon::printing
