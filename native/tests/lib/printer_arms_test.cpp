/*
 * Sends the printer commands through the dispatcher and compares their JSON answers as text,
 * mostly against a private CUPS server. The fixture adds three queues to that server once, and its
 * tests then read them without changing them. Name lists are compared whole, so another queue on
 * the same server would break them. The last test needs no queue: it swaps in a fake print system
 * to reach the path where printer records fail but destination names can be read.
 */
#include <gtest/gtest.h>

#include "framework/json.h"
#include "support/cups_server.h"
#include "support/dispatch_call.h"
#include "support/fake_print_system.h"

namespace {

using testbed::dispatch_and_wait;

fw::Json parsed(const testbed::Answer& answer) {
    auto json = fw::parse_json(answer.json);
    EXPECT_TRUE(json.ok()) << answer.json;
    return json.ok() ? *json : fw::Json();
}

class PrinterArmsOnCups : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the queues are added a single time. They go in as
    // Zebra_Dock, USB_Desk, Plain_Queue and are expected back in alphabetical order, so the
    // answers do not depend on the order of creation.
    static void SetUpTestSuite() {
        auto& server = testbed::cups_server();
        ASSERT_TRUE(server.add_zpl_queue("Zebra_Dock", "file:///dev/null"));
        ASSERT_TRUE(server.add_raw_queue("USB_Desk", "socket://127.0.0.1:9"));
        ASSERT_TRUE(server.add_raw_queue("Plain_Queue", "socket://127.0.0.1:9"));
    }
};

TEST_F(PrinterArmsOnCups, NameListsAndFilters) {
    // USB_Desk is found by the "USB" filter although its device is a network socket, so the match
    // does not come from the connection. The "office" filter leaves out none of the three queues.
    // A missing printerType is an error, not a request for the full list.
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

TEST_F(PrinterArmsOnCups, DetailsHaveNineKeysInOrderWithNullsKept) {
    auto answer = dispatch_and_wait("get_printer_details_command", "{}");
    ASSERT_TRUE(answer.success) << answer.json;
    // The text is searched as it stands because parsing would not show the order of keys or a null
    // that was dropped. The fragment stops at "shared":, leaving that value open.
    EXPECT_NE(answer.json.find(
                  R"({"name":"Plain_Queue","driver_name":"Local Raw Printer","port_name":"socket://127.0.0.1:9",)"
                  R"("printer_type":null,"is_default":false,"status":"Idle","shared":)"),
              std::string::npos)
        << answer.json;
    auto records = parsed(answer);
    ASSERT_EQ(records.size(), 3u);
    // Index 2 relies on the alphabetical order of the records. The type here is "receipt", while
    // the "label" filter also finds this queue, so the two answers do not use the same
    // classification.
    EXPECT_EQ(records[2]["name"], "Zebra_Dock");
    EXPECT_EQ(records[2]["printer_type"], "receipt");
    EXPECT_EQ(records[2]["local"], true);
    EXPECT_EQ(records[2]["network"], false);
}

// Spaces around a name are ignored. A raw queue, an unknown printer and a blank name answer null,
// whereas a null name is refused as an argument error.
TEST_F(PrinterArmsOnCups, Resolution) {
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

TEST_F(PrinterArmsOnCups, DebugWmiAnswersNull) {
    testing::internal::CaptureStdout();
    auto answer = dispatch_and_wait("debug_wmi", "{}");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Debug: listing available WMI classes...\n");
    EXPECT_TRUE(answer.success);
    EXPECT_EQ(answer.json, "null");
}

// Both ways of listing are tried in turn and each writes its own line, but the page gets the error
// of the first. The code appears in two forms: 0x502 is 1282 in decimal.
TEST_F(PrinterArmsOnCups, ServerThatIsNotRunningGivesTheWmiError) {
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

TEST(PrinterArmsFallback, SpoolerNamesAsRecordsWithNulls) {
    testbed::FakePrintSystem fake;
    fake.printers = tiklon::platform::cups::PrintFailure{0x503, "down"};
    fake.destinations = std::vector<std::string>{"Only"};
    tiklon::platform::cups::set_print_system(&fake);
    testing::internal::CaptureStderr();
    auto answer = dispatch_and_wait("get_printer_details_command", "{}");
    testing::internal::GetCapturedStderr();
    // The print system is set back before the checks because the pointer refers to a local object;
    // left in place, it would dangle once this test ends.
    tiklon::platform::cups::set_print_system(nullptr);
    EXPECT_EQ(answer.json,
              R"([{"name":"Only","driver_name":"Unknown","port_name":"Unknown","printer_type":null,)"
              R"("is_default":false,"status":null,"shared":null,"local":null,"network":null}])");
}

}  // namespace
