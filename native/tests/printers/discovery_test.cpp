/*
 * Checks the listing, filtering, detail records and resolution lookup of printers. Most tests use
 * a fake print system whose printers and destinations are each set to a list or a failure, which
 * steers the code between its main source and its fallback: destinations matter only once printers
 * has failed. The last two go through the real CUPS client, one against the test server and one
 * against a socket where nothing listens. The first of these expects exactly the three queues it
 * adds, so another queue on the shared server would upset its counts and indexes.
 */
#include "printers/discovery.h"

#include <gtest/gtest.h>

#include "printers/turkish_locale.h"
#include "support/cups_server.h"
#include "support/fake_print_system.h"

namespace {

using Names = std::vector<std::string>;

// Sets the name alone, so that a filter result can only come from the name and not from a driver
// or device.
tiklon::platform::cups::PrinterInfo queue_named(const std::string& name) {
    tiklon::platform::cups::PrinterInfo info;
    info.name = name;
    return info;
}

TEST(DiscoveryFilterPrinters, TypesAndKeywords) {
    testbed::FakePrintSystem system;
    const Names all = {"ZEBRA GK420",  "Star TSP100", "Office LaserJet", "USB001 Printer",
                       "Epson TM-T88", "receipt tm",  "Brother QL-700",  "CITIZEN CT-S310"};
    std::vector<tiklon::platform::cups::PrinterInfo> infos;
    for (const auto& name : all) infos.push_back(queue_named(name));
    system.printers = infos;

    // The type is matched without regard to case but otherwise exactly: "labels" and " label" are
    // not known types, and like "office" and the empty type they let every printer through.
    // Expected names keep the order of the input.
    struct Case {
        const char* type;
        Names expected;
    } cases[] = {
        {"label", {"ZEBRA GK420", "Brother QL-700"}},
        {"LABEL", {"ZEBRA GK420", "Brother QL-700"}},
        {"Label", {"ZEBRA GK420", "Brother QL-700"}},
        {"usb", {"USB001 Printer"}},
        // "receipt tm" is kept for "receipt", not for "tm ": the name ends in tm.
        {"ThErMaL", {"Star TSP100", "Epson TM-T88", "receipt tm", "CITIZEN CT-S310"}},
        {"receipt", {"Star TSP100", "Epson TM-T88", "receipt tm", "CITIZEN CT-S310"}},
        {"RECEIPT", {"Star TSP100", "Epson TM-T88", "receipt tm", "CITIZEN CT-S310"}},
        {"office", all},
        {"", all},
        {"labels", all},
        {" label", all},
    };
    // The second pass runs under a Turkish locale when one can be had. "RECEIPT" and "CITIZEN
    // CT-S310" contain an I, which would stop matching their keywords if it were lowered to a
    // dotless one.
    testbed::in_each_locale([&] {
        for (const auto& c : cases) {
            auto names = tiklon::printers::filter_printers(system, c.type);
            // Within the lambda a failed ASSERT leaves only the current pass, not the whole test.
            ASSERT_TRUE(names.ok()) << c.type;
            EXPECT_EQ(*names, c.expected) << "type " << c.type;
        }
    });

    // A system without printers is a success with an empty list, even for "office", which filters
    // nothing.
    system.printers = std::vector<tiklon::platform::cups::PrinterInfo>{};
    for (const char* type : {"label", "usb", "office"}) {
        auto names = tiklon::printers::filter_printers(system, type);
        ASSERT_TRUE(names.ok());
        EXPECT_TRUE(names->empty()) << type;
    }
}

TEST(DiscoveryFilterPrinters, DoubleFailureIsTheWmiError) {
    testbed::FakePrintSystem system;
    system.printers = tiklon::platform::cups::PrintFailure{0x503, "down"};
    system.destinations = tiklon::platform::cups::PrintFailure{0x503, "down"};
    // Keeps the expected failure lines out of the test output. The matching GetCapturedStderr has
    // to follow before another capture can begin.
    testing::internal::CaptureStderr();
    auto names = tiklon::printers::filter_printers(system, "label");
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(names.ok());
    // Both sources failed, and the caller gets the error of the first one.
    EXPECT_EQ(names.error(), "WMI Error: HRESULT Call failed with: 0x503");
}

TEST(DiscoveryPrinterDetails, FallbackRecordsAndDoubleFailure) {
    testbed::FakePrintSystem system;
    system.printers = tiklon::platform::cups::PrintFailure{0x503, "down"};
    // The fallback supplies names and nothing else.
    system.destinations = Names{"One", "Two"};

    testing::internal::CaptureStderr();
    auto records = tiklon::printers::get_printer_details_command(system);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to get printers: HRESULT Call failed with: 0x503\n");
    ASSERT_TRUE(records.ok());
    ASSERT_EQ(records->size(), 2u);
    // With only a name known, driver and port read "Unknown", the default flag is false, and type,
    // status and the remaining flags stay empty.
    EXPECT_EQ((*records)[1], (tiklon::printers::PrinterRecord{"Two", "Unknown", "Unknown", std::nullopt, false,
                                                      std::nullopt, std::nullopt, std::nullopt,
                                                      std::nullopt}));

    system.destinations = tiklon::platform::cups::PrintFailure{0x503, "down"};
    testing::internal::CaptureStderr();
    records = tiklon::printers::get_printer_details_command(system);
    // The same status appears in two notations: the first line prints it in hex, the second in
    // decimal, 0x503 being 5 * 256 + 3 = 1283.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to get printers: HRESULT Call failed with: 0x503\n"
              "Failed to get printers via WinAPI: EnumPrinters first call failed, code: 1283\n");
    ASSERT_FALSE(records.ok());
    // Unlike filter_printers above, the details command returns the error of the second source.
    EXPECT_EQ(records.error(), "WinAPI Error: EnumPrinters first call failed, code: 1283");

    // No queues at all is an answer, without the fallback.
    system.printers = std::vector<tiklon::platform::cups::PrinterInfo>{};
    records = tiklon::printers::get_printer_details_command(system);
    ASSERT_TRUE(records.ok());
    EXPECT_TRUE(records->empty());
}

TEST(DiscoveryPrinterDpi, NamesAreTrimmedAndBlankNamesNotAsked) {
    testbed::FakePrintSystem system;
    // Three kinds of answer: a usable resolution, none reported, and zero. Zero is expected to
    // come back as no resolution, so callers never get a 0 from it.
    system.resolutions = {{"Zebra", 203}, {"Raw", std::nullopt}, {"Odd", 0}};
    // The lookup succeeds only if the tab and the no-break space are stripped first, since the
    // fake knows the queue as "Zebra".
    EXPECT_EQ(tiklon::printers::get_printer_dpi(system, " \tZebra\u00A0"), 203);
    EXPECT_EQ(tiklon::printers::get_printer_dpi(system, "\vZebra\v"), 203);
    EXPECT_EQ(tiklon::printers::get_printer_dpi(system, "Raw"), std::nullopt);
    EXPECT_EQ(tiklon::printers::get_printer_dpi(system, "Odd"), std::nullopt);
    EXPECT_EQ(tiklon::printers::get_printer_dpi(system, "Nobody"), std::nullopt);
    EXPECT_EQ(tiklon::printers::get_printer_dpi(system, "   "), std::nullopt);
}

TEST(DiscoveryDebugWmi, WritesItsHeaderLine) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(tiklon::printers::debug_wmi().ok());
    // The comparison covers the whole captured output, so any further line on standard output
    // would fail it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Debug: listing available WMI classes...\n");
}

// Against a real print server with queues of the test's own.
TEST(DiscoveryOnCups, ListFilterDetailsAndResolution) {
    auto& server = testbed::cups_server();
    // The queues only have to exist; no job is sent to them. One has a ZPL driver and two are raw,
    // which gives the resolution checks below both outcomes.
    ASSERT_TRUE(server.add_zpl_queue("Zebra_Shipping", "file:///dev/null"));
    ASSERT_TRUE(server.add_raw_queue("USB_Receipt", "socket://127.0.0.1:9"));
    ASSERT_TRUE(server.add_raw_queue("Office_Plain", "socket://127.0.0.1:9"));
    auto& system = tiklon::platform::cups::print_system();

    auto names = tiklon::printers::list_printers(system);
    ASSERT_TRUE(names.ok()) << names.error();
    // The expected order is alphabetical, not the order in which the queues were added.
    EXPECT_EQ(*names, (Names{"Office_Plain", "USB_Receipt", "Zebra_Shipping"}));
    auto labels = tiklon::printers::filter_printers(system, "label");
    ASSERT_TRUE(labels.ok());
    EXPECT_EQ(*labels, Names{"Zebra_Shipping"});
    auto usb = tiklon::printers::filter_printers(system, "usb");
    ASSERT_TRUE(usb.ok());
    EXPECT_EQ(*usb, Names{"USB_Receipt"});

    auto records = tiklon::printers::get_printer_details_command(system);
    ASSERT_TRUE(records.ok()) << records.error();
    // Must stop the test on a wrong count, because index 2 is read next.
    ASSERT_EQ(records->size(), 3u);
    const auto& zebra = (*records)[2];
    EXPECT_EQ(zebra.name, "Zebra_Shipping");
    EXPECT_EQ(zebra.port_name, "file:///dev/null");
    // The filter listed this queue under "label", yet its record says "receipt": the two use
    // different keyword rules, and a Zebra name counts as a receipt printer in the record.
    EXPECT_EQ(zebra.printer_type, "receipt");
    EXPECT_EQ(zebra.status, "Idle");
    EXPECT_EQ(zebra.local, true);
    EXPECT_EQ(zebra.network, false);

    // The ZPL queue reports 203 and the raw one has no resolution to report. An unknown queue
    // gives the same empty answer, not an error.
    EXPECT_EQ(tiklon::printers::get_printer_dpi(system, "Zebra_Shipping"), 203);
    EXPECT_EQ(tiklon::printers::get_printer_dpi(system, " Zebra_Shipping "), 203);
    EXPECT_EQ(tiklon::printers::get_printer_dpi(system, "USB_Receipt"), std::nullopt);
    EXPECT_EQ(tiklon::printers::get_printer_dpi(system, "Nobody"), std::nullopt);
}

TEST(DiscoveryOnCups, ServerThatIsNotRunning) {
    auto& server = testbed::cups_server();
    // Points the client at a socket path with no server behind it; the object has to stay alive
    // during the call below.
    testbed::ScopedCupsServerOverride down(server.folder() + "/nobody.sock");
    testing::internal::CaptureStderr();
    auto names = tiklon::printers::list_printers(tiklon::platform::cups::print_system());
    std::string lines = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(names.ok());
    // rfind from position 0 is a prefix test. The status code after "0x" is left open, as this
    // test does not fix its value.
    EXPECT_EQ(names.error().rfind("WMI Error: HRESULT Call failed with: 0x", 0), 0u) << names.error();
    auto first = lines.find("Failed to get printers via WMI: ");
    auto second = lines.find("Failed to get printers via WinAPI: ");
    EXPECT_EQ(first, 0u) << lines;
    // Needed beside the comparison below: npos is the largest value, so a missing second line
    // would still pass as "later".
    EXPECT_NE(second, std::string::npos) << lines;
    EXPECT_LT(first, second);
}

}  // namespace
