#include <gtest/gtest.h>

#include "framework/json.h"
#include "printing/image.h"
#include "support/cups_server.h"
#include "support/dispatch_call.h"
#include "support/fake_print_system.h"

namespace {

namespace tp = tiklon::printing;
using testbed::dispatch_and_wait;

fw::Json parsed(const testbed::Answer& answer) {
    auto json = fw::parse_json(answer.json);
    EXPECT_TRUE(json.ok()) << answer.json;
    return json.ok() ? *json : fw::Json();
}

// A grey label image with a black top left pixel, as a PNG data URL.
std::string label_data_url(std::uint32_t width, std::uint32_t height) {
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
    if (!page) return {};
    width = page->width;
    height = page->height;
    auto grey = tp::image_to_luma8(*page);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        if (grey[i] == 0) return {static_cast<std::uint32_t>(i % width), static_cast<std::uint32_t>(i / width)};
    }
    return {UINT32_MAX, UINT32_MAX};
}

class PrinterCommandsOnCups : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto& server = testbed::cups_server();
        ASSERT_TRUE(server.add_zpl_queue("Zebra_Dock", "file:///dev/null"));
        ASSERT_TRUE(server.add_raw_queue("USB_Desk", "socket://127.0.0.1:9"));
        ASSERT_TRUE(server.add_raw_queue("Plain_Queue", "socket://127.0.0.1:9"));
    }
};

TEST_F(PrinterCommandsOnCups, NameListsAndFilters) {
    struct Case {
        const char* command;
        const char* args;
        const char* answer;
    } cases[] = {
        {"list_printers", "{}", R"(["Plain_Queue","USB_Desk","Zebra_Dock"])"},
        {"filter_printers", R"({"printerType":"label"})", R"(["Zebra_Dock"])"},
        {"filter_printers", R"({"printerType":"USB"})", R"(["USB_Desk"])"},
        {"filter_printers", R"({"printerType":"office"})", R"(["Plain_Queue","USB_Desk","Zebra_Dock"])"},
        {"filter_printers", "{}",
         R"("invalid args `printerType` for command `filter_printers`: command filter_printers missing required key printerType")"},
    };
    for (const auto& c : cases) {
        auto answer = dispatch_and_wait(c.command, c.args);
        EXPECT_EQ(answer.json, c.answer) << c.command << " " << c.args;
    }
}

TEST_F(PrinterCommandsOnCups, DetailsHaveNineKeysInOrderWithNullsKept) {
    auto answer = dispatch_and_wait("get_printer_details_command", "{}");
    ASSERT_TRUE(answer.success) << answer.json;
    EXPECT_NE(answer.json.find(
                  R"({"name":"Plain_Queue","driver_name":"Local Raw Printer","port_name":"socket://127.0.0.1:9",)"
                  R"("printer_type":null,"is_default":false,"status":"Idle","shared":)"),
              std::string::npos)
        << answer.json;
    auto records = parsed(answer);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2]["name"], "Zebra_Dock");
    EXPECT_EQ(records[2]["printer_type"], "receipt");
    EXPECT_EQ(records[2]["local"], true);
    EXPECT_EQ(records[2]["network"], false);
}

TEST_F(PrinterCommandsOnCups, Resolution) {
    struct Case {
        const char* args;
        const char* answer;
    } cases[] = {
        {R"({"printerName":"Zebra_Dock"})", "203"},
        {R"({"printerName":"  Zebra_Dock "})", "203"},
        {R"({"printerName":"USB_Desk"})", "null"},
        {R"({"printerName":"Nobody"})", "null"},
        {R"({"printerName":"   "})", "null"},
        {R"({"printerName":null})",
         R"("invalid args `printerName` for command `get_printer_dpi`: invalid type: null, expected a string")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dispatch_and_wait("get_printer_dpi", c.args).json, c.answer) << c.args;
    }
}

TEST_F(PrinterCommandsOnCups, DebugWmiAnswersNull) {
    testing::internal::CaptureStdout();
    auto answer = dispatch_and_wait("debug_wmi", "{}");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Debug: listing available WMI classes...\n");
    EXPECT_TRUE(answer.success);
    EXPECT_EQ(answer.json, "null");
}

TEST_F(PrinterCommandsOnCups, ServerThatIsNotRunningGivesTheWmiError) {
    testbed::ScopedCupsServerOverride down(testbed::cups_server().folder() + "/stopped.sock");
    testing::internal::CaptureStderr();
    auto answer = dispatch_and_wait("list_printers", "{}");
    std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.json, R"("WMI Error: HRESULT Call failed with: 0x502")");
    EXPECT_EQ(lines,
              "Failed to get printers via WMI: HRESULT Call failed with: 0x502\n"
              "Failed to get printers via WinAPI: EnumPrinters first call failed, code: 1282\n");
}

TEST(PrinterDetailsFallback, SpoolerNamesAsRecordsWithNulls) {
    testbed::FakePrintSystem fake;
    fake.printers = tiklon::platform::cups::PrintFailure{0x503, "down"};
    fake.destinations = std::vector<std::string>{"Only"};
    tiklon::platform::cups::set_print_system(&fake);
    testing::internal::CaptureStderr();
    auto answer = dispatch_and_wait("get_printer_details_command", "{}");
    testing::internal::GetCapturedStderr();
    tiklon::platform::cups::set_print_system(nullptr);
    EXPECT_EQ(answer.json,
              R"([{"name":"Only","driver_name":"Unknown","port_name":"Unknown","printer_type":null,)"
              R"("is_default":false,"status":null,"shared":null,"local":null,"network":null}])");
}

TEST(ImagePrintingOnCups, RasterCopiesLandCentred) {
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

    auto jobs = capture.wait_for_jobs(3);
    ASSERT_EQ(jobs.size(), 3u);
    for (const auto& job : jobs) {
        EXPECT_EQ(job.name, "Address Label Print");
        EXPECT_EQ(job.state, "completed");
    }
    auto documents = capture.wait_for_documents(3);
    ASSERT_EQ(documents.size(), 3u);
    struct Expected {
        std::uint32_t width, height, x, y;
    } expected[] = {
        {400, 240, 150, 90},   // 50 x 30 mm at the printer's 203 dpi, the image in the middle
        {400, 240, 150, 90},
        {240, 400, 90 + 59, 150},  // turned: 30 x 50 mm, the mark at the top right
    };
    for (std::size_t i = 0; i < 3; ++i) {
        std::uint32_t width = 0, height = 0;
        auto mark = mark_on_page(documents[i], width, height);
        EXPECT_EQ(width, expected[i].width) << i;
        EXPECT_EQ(height, expected[i].height) << i;
        EXPECT_EQ(mark, std::make_pair(expected[i].x, expected[i].y)) << i;
    }
}

}  // namespace
