// The image print commands' arms read their keys in order and refuse the first bad one; raster
// prints through the dispatcher land on a private print server as centred pages.
#include "lib/image_print_arms.h"

#include <gtest/gtest.h>

#include "framework/json.h"
#include "printing/image.h"
#include "support/cups_server.h"
#include "support/dispatch_call.h"

namespace {

namespace tp = tiklon::printing;
using testbed::dispatch_and_wait;

// Builds a call for handing straight to the argument reader: the last three members are null, the
// final one being the responder, so nothing could receive an answer. Text that does not parse
// marks the test as failed, and the call then goes on with a default JSON value.
fw::CommandCall call_with(const std::string& command, const std::string& args) {
    auto json = fw::parse_json(args);
    EXPECT_TRUE(json.ok()) << args;
    return fw::CommandCall{command, json.ok() ? *json : fw::Json(), nullptr, nullptr, nullptr};
}

// Both sides must be at least 1, since the first pixel is written without a check. L8 takes one
// byte per pixel, so 40 x 24 needs 960 bytes.
std::string image_text(std::uint32_t width, std::uint32_t height) {
    tp::Image image{width, height, tp::ColorType::L8, std::vector<std::uint8_t>(width * height, 255)};
    image.pixels[0] = 0;  // top left corner black
    auto png = tp::encode_png(image);
    return "data:image/png;base64," + tp::encode_base64(png->data(), png->size());
}

// `extra` is spliced in just before the closing brace, so it must be empty or begin with a comma,
// as in `,"dpi":300`. The printer name goes in unescaped and must not hold quotes or backslashes.
std::string arguments(const std::string& printer, const std::string& extra) {
    return R"({"printerName":")" + printer + R"(","imageBase64":")" + image_text(40, 24) +
           R"(","labelWidthMm":50,"labelHeightMm":30,"offsetXMm":1,"offsetYMm":2)" + extra + "}";
}

// The first row has two bad keys, a width given as text and a null height, and also lacks both
// offsets; the width must be the one named. The `dpi` row uses 3000000000 because it is a whole
// number above the int32 limit of 2147483647, which gives "invalid value" rather than "invalid
// type".
TEST(ImagePrintArms, RefusalsNameTheCommandAndTheFirstBadKey) {
    struct Case {
        const char* command;
        std::string args;
        std::string error;
    } cases[] = {
        {"print_raw_image", R"({"printerName":"Label","imageBase64":"x","labelWidthMm":"50","labelHeightMm":null})",
         "invalid args `labelWidthMm` for command `print_raw_image`: invalid type: string \"50\", "
         "expected double"},
        {"print_raw_image_cross_platform", arguments("Label", R"(,"dpi":3000000000)"),
         "invalid args `dpi` for command `print_raw_image_cross_platform`: invalid value: integer "
         "`3000000000`, expected int32"},
        {"print_raw_image", R"({})",
         "invalid args `printerName` for command `print_raw_image`: command print_raw_image missing "
         "required key printerName"},
        {"print_raw_image_cross_platform", arguments("Label", R"(,"rotate90":1)"),
         "invalid args `rotate90` for command `print_raw_image_cross_platform`: invalid type: integer "
         "`1`, expected a boolean"},
    };
    for (const auto& c : cases) {
        auto call = call_with(c.command, c.args);
        // The flag is false for `print_raw_image` and true for the other command. The string_view
        // makes this a comparison of text; two `const char*` would compare addresses.
        auto request = tiklon::lib::read_image_print_request(call, c.command,
                                                    std::string_view(c.command) != "print_raw_image");
        ASSERT_FALSE(request.ok()) << c.args;
        EXPECT_EQ(request.error(), c.error);
    }
}

// An explicit null `dpi` and an absent `rotate90` both have to read as nullopt, not as a refusal
// or a zero.
TEST(ImagePrintArms, ValuesPassUnchanged) {
    auto call = call_with("print_raw_image", arguments("Label", R"(,"dpi":null)"));
    auto request = tiklon::lib::read_image_print_request(call, "print_raw_image", false);
    ASSERT_TRUE(request.ok()) << request.error();
    EXPECT_EQ(request->printer_name, "Label");
    EXPECT_EQ(request->offset_x_mm, 1);
    EXPECT_EQ(request->offset_y_mm, 2);
    EXPECT_EQ(request->dpi, std::nullopt);
    EXPECT_EQ(request->rotate90, std::nullopt);

    call = call_with("print_raw_image", arguments("Label", R"(,"dpi":300)"));
    EXPECT_EQ(tiklon::lib::read_image_print_request(call, "print_raw_image", false)->dpi, 300);
}

// A grey label image with a black top left pixel, as a PNG data URL.
std::string label_data_url(std::uint32_t width, std::uint32_t height) {
    // The background is 200 so that the corner is the one pixel with value 0, which is what
    // mark_on_page searches for.
    tp::Image image{width, height, tp::ColorType::L8, std::vector<std::uint8_t>(width * height, 200)};
    image.pixels[0] = 0;
    auto png = tp::encode_png(image);
    return "data:image/png;base64," + tp::encode_base64(png->data(), png->size());
}

// Where the black pixel of the label image sits on a page that landed.
std::pair<std::uint32_t, std::uint32_t> mark_on_page(const std::string& png, std::uint32_t& width,
                                                     std::uint32_t& height) {
    auto page = tp::load_image_from_memory(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
    EXPECT_TRUE(page.ok());
    // A page that cannot be decoded leaves `width` and `height` as the caller set them, so the
    // caller's size checks fail too.
    if (!page) return {};
    width = page->width;
    height = page->height;
    auto grey = tp::image_to_luma8(*page);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        // Pixels run row by row from the top. On a page 400 wide, index 36150 gives column 36150 %
        // 400 = 150 and row 36150 / 400 = 90.
        if (grey[i] == 0) return {static_cast<std::uint32_t>(i % width), static_cast<std::uint32_t>(i / width)};
    }
    // No expected position has these values, so a page without the mark cannot match by accident.
    return {UINT32_MAX, UINT32_MAX};
}

TEST(ImagePrintArmsOnCups, RasterCopiesLandCentred) {
    // The queue's name must equal the `printerName` in both requests below, or the jobs would not
    // reach this capture.
    testbed::CaptureQueue capture("Raster_Capture", testbed::CaptureQueue::Driver::PngPage);
    ASSERT_TRUE(capture.ready());
    const std::string image = label_data_url(100, 60);

    // The print dialog's path: one raster job per copy.
    auto answer = dispatch_and_wait(
        "print_label_protocol",
        R"({"payload":{"printerName":"Raster_Capture","imageData":")" + image +
            R"(","width":50,"height":30,"offsetX":0,"offsetY":0,"copies":2,"protocol":"windows_printing"}})");
    ASSERT_TRUE(answer.success) << answer.json;
    EXPECT_EQ(answer.json, "null");
    // The image commands: one job each.
    answer = dispatch_and_wait(
        "print_raw_image_cross_platform",
        R"({"printerName":"Raster_Capture","imageBase64":")" + image +
            R"(","labelWidthMm":50,"labelHeightMm":30,"offsetXMm":0,"offsetYMm":0,"dpi":300,"rotate90":true})");
    ASSERT_TRUE(answer.success) << answer.json;

    // Two copies from the first command plus one job from the second make three.
    auto jobs = capture.wait_for_jobs(3);
    ASSERT_EQ(jobs.size(), 3u);
    for (const auto& job : jobs) {
        EXPECT_EQ(job.name, "Address Label Print");
        EXPECT_EQ(job.state, "completed");
    }
    auto documents = capture.wait_for_documents(3);
    ASSERT_EQ(documents.size(), 3u);
    // 50 mm x 203 / 25.4 is 399.6, so 400 dots, and 30 mm gives 240. The 100 x 60 image leaves
    // (400 - 100) / 2 = 150 and (240 - 60) / 2 = 90. Turned clockwise it is 60 x 100, and its old
    // top left corner lies 59 columns right of the left margin of 90. The page size follows the
    // printer's 203 dpi although the request says 300.
    struct Expected {
        std::uint32_t width, height, x, y;
    } expected[] = {
        {400, 240, 150, 90},   // 50 x 30 mm at the printer's 203 dpi, the image in the middle
        {400, 240, 150, 90},
        {240, 400, 90 + 59, 150},  // turned: 30 x 50 mm, the mark at the top right
    };
    // Documents are matched by position, so they must come back in the order the jobs were sent,
    // with the turned page last.
    for (std::size_t i = 0; i < 3; ++i) {
        std::uint32_t width = 0, height = 0;
        auto mark = mark_on_page(documents[i], width, height);
        EXPECT_EQ(width, expected[i].width) << i;
        EXPECT_EQ(height, expected[i].height) << i;
        EXPECT_EQ(mark, std::make_pair(expected[i].x, expected[i].y)) << i;
    }
}

}  // namespace
