/*
 * Checks how print_label_protocol turns a payload into print jobs, without a printer. A Recorder
 * supplies the two callbacks, one for raw streams and one for raster requests, and keeps what they
 * receive, so a test can look at path, number of copies, geometry and bytes. payload() gives a
 * valid request that the tests alter field by field. Expected streams come from calling the ZPL
 * builder directly with the geometry the payload should lead to. Failures are brought about
 * through fail_at or through image data that cannot be decoded.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "printing/image.h"
#include "protocol_printing/zpl.h"
#include "protocol_printing/protocol_print.h"
#include "protocol_printing/stream_decoder.h"

namespace tp = tiklon::printing;
namespace tw = tiklon::printing_win;
namespace pp = tiklon::protocol_printing;

namespace {

// One call of the raw callback. The stream is a copy, because the callback receives a span that
// does not own its bytes; width and height are the label size in millimetres.
struct RawJob {
    std::string printer;
    pp::Stream stream;
    double width, height;
};

// Records the copies instead of printing them; fails the copy numbered `fail_at` (from 1).
struct Recorder {
    std::vector<RawJob> raw;
    // Holds one entry per copy, while raster_jobs counts calls: two copies sent as one job leave
    // two entries and a count of 1.
    std::vector<tw::ImagePrintRequest> raster;
    int raster_jobs = 0;
    // 0 means no failure, since the sizes are compared after a push and are then at least 1.
    int fail_at = 0;

    // Both lambdas capture this, so the Recorder has to stay alive and in place for as long as the
    // targets are used.
    pp::PrintTargets targets() {
        return {
            [this](const std::string& printer, std::span<const std::uint8_t> stream, double w,
                   double h) -> fw::Result<void> {
                // The copy is recorded before the failure check, so the failing one counts too:
                // fail_at = 2 leaves two entries, not one.
                raw.push_back({printer, {stream.begin(), stream.end()}, w, h});
                if (int(raw.size()) == fail_at) return fw::make_error("raw copy failed");
                return fw::ok();
            },
            // The raster job gets all the copies of its one page at once.
            [this](const tw::ImagePrintRequest& request, int copies) -> fw::Result<void> {
                ++raster_jobs;
                for (int i = 0; i < copies; ++i) {
                    raster.push_back(request);
                    if (int(raster.size()) == fail_at) return fw::make_error("raster copy failed");
                }
                return fw::ok();
            },
        };
    }
};

// A 4 × 2 image whose left column is black, so that turning it shows.
tp::Image small_image() {
    return tp::Image{4, 2, tp::ColorType::L8, {0, 255, 255, 255, 0, 255, 255, 255}};
}

std::string data_url_of(const tp::Image& image) {
    auto png = tp::encode_png(image);
    return "data:image/png;base64," + tp::encode_base64(png->data(), png->size());
}

// Leaves dpi, darkness and rotate90 unset, so the tests can see the defaults. Width and height
// differ, and so do the two offsets, which makes a swap visible.
pp::ProtocolPrintPayload payload(std::string protocol) {
    pp::ProtocolPrintPayload p;
    // The trailing space shows whether the name reaches the target unchanged.
    p.printer_name = "Zebra ";
    p.image_data = data_url_of(small_image());
    p.width = 50;
    p.height = 30;
    p.offset_x = 1;
    p.offset_y = 2;
    p.copies = 1;
    p.protocol = std::move(protocol);
    return p;
}

std::string text_of(const pp::Stream& s) { return {s.begin(), s.end()}; }

}  // namespace

// On the raw path each copy is a job of its own with the same bytes. A count of zero or below
// still prints one.
TEST(ProtocolPrint, CopiesAndDefaults) {
    const struct {
        std::int32_t copies;
        std::size_t jobs;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {3, 3}};
    for (const auto& c : cases) {
        Recorder r;
        auto p = payload("ZPL");
        p.copies = c.copies;
        ASSERT_TRUE(pp::print_label_protocol(p, r.targets()).ok());
        ASSERT_EQ(r.raw.size(), c.jobs);
        // 203 dpi and darkness 12 when the payload names neither; the name is not trimmed.
        EXPECT_EQ(r.raw[0].stream, pp::build_zpl_commands(small_image(), 50, 30, 1, 2, 203, 12));
        for (const auto& job : r.raw) {
            EXPECT_EQ(job.stream, r.raw[0].stream);
            EXPECT_EQ(job.printer, "Zebra ");
            EXPECT_EQ(job.width, 50);
            EXPECT_EQ(job.height, 30);
        }
    }
}

// The protocol is matched without regard to case but is not trimmed: "zpl" takes the raw path,
// "ZPL " with a space does not. Unknown and empty names go to the raster path instead of being
// refused.
TEST(ProtocolPrint, ChoosesThePathFromTheProtocol) {
    const struct {
        std::string protocol;
        const char* stream_start;  // null for the raster path
    } cases[] = {
        {"ZPL", "^XA"}, {"zpl", "^XA"},     {"Tspl", "SIZE "}, {"epl", "N\r\n"},
        {"CPCL", "! 0"}, {"ZPL ", nullptr}, {"pdf", nullptr}, {"", nullptr},
        {"WINDOWS_printing", nullptr},      {"macos_printing", nullptr},
    };
    for (const auto& c : cases) {
        Recorder r;
        ASSERT_TRUE(pp::print_label_protocol(payload(c.protocol), r.targets()).ok());
        if (c.stream_start) {
            ASSERT_EQ(r.raw.size(), 1u) << c.protocol;
            // rfind with position 0 can match only at the very start, so this is a prefix test.
            EXPECT_EQ(text_of(r.raw[0].stream).rfind(c.stream_start, 0), 0u) << c.protocol;
            EXPECT_TRUE(r.raster.empty());
        } else {
            ASSERT_EQ(r.raster.size(), 1u) << c.protocol;
            EXPECT_TRUE(r.raw.empty());
            // Without a turn the image text is handed on as it was received. payload("") serves
            // for comparison because the protocol has no influence on the image.
            EXPECT_EQ(r.raster[0].image_base64, payload("").image_data);
        }
    }
}

TEST(ProtocolPrint, RasterPathsGetTheirValues) {
    const std::string broken = "no comma here";
    Recorder r;
    auto p = payload("windows_printing");
    p.image_data = broken;
    p.rotate90 = true;
    p.dpi = 300;
    p.copies = 2;
    // The raster job decodes the image itself, so a bad text reaches it.
    ASSERT_TRUE(pp::print_label_protocol(p, r.targets()).ok());
    ASSERT_EQ(r.raster.size(), 2u);
    // Both copies arrive in a single call, unlike the raw path with its job per copy.
    EXPECT_EQ(r.raster_jobs, 1);
    const auto& sent = r.raster[1];
    EXPECT_EQ(sent.printer_name, "Zebra ");
    EXPECT_EQ(sent.image_base64, broken);
    // Size and offsets keep their order although rotate90 is set: on this path the turn is passed
    // on as a flag and left to the raster job.
    EXPECT_EQ(sent.label_width_mm, 50);
    EXPECT_EQ(sent.label_height_mm, 30);
    EXPECT_EQ(sent.offset_x_mm, 1);
    EXPECT_EQ(sent.offset_y_mm, 2);
    EXPECT_EQ(sent.dpi, 300);
    EXPECT_EQ(sent.rotate90, true);

    Recorder absent;
    auto q = payload("windows_printing");
    ASSERT_TRUE(pp::print_label_protocol(q, absent.targets()).ok());
    // An absent flag stays absent instead of becoming false, whereas an absent dpi is filled in
    // with 203.
    EXPECT_EQ(absent.raster[0].rotate90, std::nullopt);
    EXPECT_EQ(absent.raster[0].dpi, 203);

    // Any other protocol decodes first: the same text is refused before anything prints.
    Recorder other;
    auto o = payload("pdf");
    o.image_data = broken;
    auto answer = pp::print_label_protocol(o, other.targets());
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "Invalid base64 image data");
    EXPECT_TRUE(other.raster.empty());
}

// Turning exchanges width with height and the x offset with the y offset: 50 × 30 mm at 1, 2
// becomes 30 × 50 mm at 2, 1, which is 240 × 400 dots at 16, 8 for 203 dpi.
TEST(ProtocolPrint, TurningSwapsTheGeometry) {
    // A clockwise quarter turn carries the black left column to the top, giving a 2 × 4 image with
    // a black first row.
    const auto turned = tp::rotate_image_cw90(small_image());

    Recorder zpl;
    auto p = payload("ZPL");
    p.rotate90 = true;
    ASSERT_TRUE(pp::print_label_protocol(p, zpl.targets()).ok());
    ASSERT_EQ(zpl.raw.size(), 1u);
    EXPECT_EQ(zpl.raw[0].width, 30);
    EXPECT_EQ(zpl.raw[0].height, 50);
    EXPECT_EQ(zpl.raw[0].stream, pp::build_zpl_commands(turned, 30, 50, 2, 1, 203, 12));
    EXPECT_NE(text_of(zpl.raw[0].stream).find("^PW240\r\n^LL400\r\n^FO16,8\r\n"), std::string::npos);

    Recorder pdf;
    auto q = payload("pdf");
    q.rotate90 = true;
    ASSERT_TRUE(pp::print_label_protocol(q, pdf.targets()).ok());
    ASSERT_EQ(pdf.raster.size(), 1u);
    const auto& sent = pdf.raster[0];
    EXPECT_EQ(sent.label_width_mm, 30);
    EXPECT_EQ(sent.label_height_mm, 50);
    EXPECT_EQ(sent.offset_x_mm, 2);
    EXPECT_EQ(sent.offset_y_mm, 1);
    // The image sent here is already turned, so a flag left at true would ask the raster job to
    // turn it again.
    EXPECT_EQ(sent.rotate90, false);
    auto image = tp::decode_base64_image(sent.image_base64);
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(sent.image_base64.rfind("data:image/png;base64,", 0), 0u);
    // Compares grey values, so the check does not depend on how the turned image was encoded.
    EXPECT_EQ(tp::image_to_luma8(*image), tp::image_to_luma8(turned));

    // Only a present true turns.
    for (const std::optional<bool> flag : {std::optional<bool>{}, std::optional<bool>{false}}) {
        Recorder plain;
        auto f = payload("pdf");
        f.rotate90 = flag;
        ASSERT_TRUE(pp::print_label_protocol(f, plain.targets()).ok());
        // The text must be identical, which shows that the image is not encoded anew when nothing
        // is turned.
        EXPECT_EQ(plain.raster[0].image_base64, f.image_data);
        EXPECT_EQ(plain.raster[0].label_width_mm, 50);
    }
}

TEST(ProtocolPrint, TheFirstFailureEndsTheRequest) {
    for (const std::string protocol : {"TSPL", "windows_printing", "pdf"}) {
        Recorder r;
        r.fail_at = 2;
        auto p = payload(protocol);
        p.copies = 5;
        auto answer = pp::print_label_protocol(p, r.targets());
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), protocol == "TSPL" ? "raw copy failed" : "raster copy failed");
        // Only one of the two vectors fills for a given protocol. On the raw path the sum shows
        // that no third job was started; on the raster path the Recorder's own loop stops at the
        // failing copy, and the sum shows that no further job followed.
        EXPECT_EQ(r.raw.size() + r.raster.size(), 2u) << protocol;
    }
    Recorder r;
    auto p = payload("EPL");
    // This passes the base64 step but is no recognisable image, so the error comes from loading
    // and nothing may have been sent by then.
    p.image_data = "data:image/png;base64,AAAA";
    auto answer = pp::print_label_protocol(p, r.targets());
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "Image Load Error: The image format could not be determined");
    EXPECT_TRUE(r.raw.empty());
}

TEST(ProtocolPrint, AnImageBrokenAfterItsFirstRowsSendsNothing) {
    // The stream is written as the rows are decoded: a fault found at the last row must still
    // leave no job behind, turned or not.
    tp::Image image{16, 16, tp::ColorType::L8, {}};
    // 37 is odd, so the products modulo 256 run through every byte value exactly once over the 16
    // × 16 pixels.
    for (int i = 0; i < 256; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i * 37));
    auto png = *tp::encode_png(image);
    // IEND takes the last 12 bytes and the chunk's CRC the 4 before them, so size - 20 is the
    // first of the four zlib checksum bytes that close the image data. The compressed pixels stay
    // intact, and the mismatch shows only after they have been unpacked.
    png[png.size() - 20] ^= 0x10;  // in the image data, just before its chunk's CRC and IEND
    for (const std::string protocol : {"ZPL", "TSPL", "EPL", "CPCL"}) {
        for (const bool turn : {false, true}) {
            SCOPED_TRACE(protocol + (turn ? " turned" : ""));
            Recorder r;
            auto p = payload(protocol);
            p.image_data = "data:image/png;base64," + tp::encode_base64(png.data(), png.size());
            p.rotate90 = turn;
            auto answer = pp::print_label_protocol(p, r.targets());
            ASSERT_FALSE(answer.ok());
            EXPECT_EQ(answer.error(), "Image Load Error: IDAT stream error");
            // The error alone would not prove this, since a job could have gone out before the
            // fault was found.
            EXPECT_TRUE(r.raw.empty());
        }
    }
}
