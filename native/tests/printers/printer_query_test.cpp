/*
 * Checks the steps from a print queue to a printer record: queue details become a row, and the row
 * becomes a record with a classified type and a status in words. It also covers the listing of
 * names with its fallback, and the functions for trimming and lowering text. Only fake or
 * hand-built data is used, so no print server is needed. Classification and lowering run in a
 * second locale too, because their results must not depend on the user's settings.
 */
#include "printers/printer_query.h"

#include <gtest/gtest.h>

#include "framework/text.h"
#include "printers/turkish_locale.h"
#include "support/fake_print_system.h"

namespace {

using tiklon::printers::PrinterRecord;
using tiklon::printers::Win32PrinterRow;

// Keywords match anywhere in the text, even inside a word: "Composer" contains "pos" and so counts
// as a receipt printer. Receipt keywords are tried first, which is why "Zebra GK420d" is not a
// label printer here.
TEST(PrinterQueryClassify, KeywordListsInOrder) {
    struct Case {
        const char* name;
        const char* driver;
        // nullopt is the expected answer when neither name nor driver holds a keyword.
        std::optional<std::string> type;
    } cases[] = {
        {"Office PostScript", "Unknown", "receipt"},    // "pos" inside a word
        {"Composer", "Unknown", "receipt"},
        {"Starlight", "Unknown", "receipt"},
        {"Zebra GK420d", "Unknown", "receipt"},          // receipt list comes first
        {"Brother HL-L2350", "Unknown", "label"},
        {"DYMO LabelWriter 450", "Unknown", "label"},
        {"QL-800", "Unknown", "label"},
        {"HP LASERJET 400", "Unknown", "office"},
        {"Canon imageCLASS", "Unknown", "office"},
        {"Front desk", "EPSON TM-T20", "receipt"},        // the driver decides
        {"Label maker", "Epson", "receipt"},              // a receipt driver beats a label name
        {"Front desk", "Unknown", std::nullopt},
        {"ÉTIQUETTE LASER", "Unknown", "office"},         // non-ASCII letters lowered too
        {"printer tm", "Unknown", std::nullopt},          // "tm" at the end is neither "tm " nor "tm-"
        {"PIXMA RECEIPT", "Unknown", "receipt"},          // I lowers to i in every locale
        {"CANON PIXMA", "Unknown", "office"},
    };
    // Under a Turkish locale a lowering that follows the locale would break keywords with an i,
    // such as the one in "PIXMA RECEIPT".
    testbed::in_each_locale([&] {
        for (const auto& c : cases) {
            EXPECT_EQ(tiklon::printers::classify_printer(c.name, c.driver), c.type) << c.name << " / " << c.driver;
        }
    });
}

TEST(PrinterQueryRecords, StatusTable) {
    EXPECT_EQ(tiklon::printers::printer_status_text(3), "Idle");
    EXPECT_EQ(tiklon::printers::printer_status_text(6), "Stopped Printing");
    EXPECT_EQ(tiklon::printers::printer_status_text(7), "Offline");
    // An absent status, zero and 8, the number after the last one checked above, have no text. The
    // result is empty then, not a default word.
    for (std::optional<std::uint32_t> none : {std::optional<std::uint32_t>{}, std::optional<std::uint32_t>{0},
                                              std::optional<std::uint32_t>{8}}) {
        EXPECT_EQ(tiklon::printers::printer_status_text(none), std::nullopt);
    }
}

TEST(PrinterQueryRecords, FromRows) {
    Win32PrinterRow empty_driver;
    empty_driver.Name = " Spaced ";
    // An empty driver name is a value and stays empty in the record, whereas the port, never set,
    // becomes "Unknown".
    empty_driver.DriverName = "";
    auto record = tiklon::printers::printer_record_from_wmi_row(empty_driver);
    ASSERT_TRUE(record);
    // The name keeps its outer spaces. Trimming serves only to detect a blank name, so the record
    // still carries the name as the queue has it.
    EXPECT_EQ(*record, (PrinterRecord{" Spaced ", "", "Unknown", std::nullopt, false, std::nullopt,
                                      std::nullopt, std::nullopt, std::nullopt}));

    // Blank includes the ideographic space U+3000 and the vertical tab, not just ASCII space and
    // tab. Such a row yields no record.
    for (const char* blank : {"", "  \t", "\u3000", "\v"}) {
        Win32PrinterRow row;
        row.Name = blank;
        EXPECT_FALSE(tiklon::printers::printer_record_from_wmi_row(row)) << blank;
    }
    // A row whose name was never set is dropped in the same way as a blank one.
    EXPECT_FALSE(tiklon::printers::printer_record_from_wmi_row(Win32PrinterRow{}));
}

TEST(PrinterQueryRecords, QueueDetailsBecomeRowFields) {
    tiklon::platform::cups::PrinterInfo info;
    info.name = "Zebra";
    info.make_and_model = "Zebra ZPL Label Printer";
    info.device_uri = "socket://10.0.0.5:9100";
    info.is_default = true;
    // Followed through both conversions: state 5 becomes row status 6, which the record shows as
    // "Stopped Printing".
    info.state = 5;
    info.shared = false;
    info.remote = true;
    auto row = tiklon::printers::read_wmi_printer_row(info);
    EXPECT_EQ(row.PrinterStatus, 6u);
    // Both fields come from the single remote flag: a remote queue is a network printer and not a
    // local one.
    EXPECT_EQ(row.Local, false);
    EXPECT_EQ(row.Network, true);
    auto record = tiklon::printers::printer_record_from_wmi_row(row);
    ASSERT_TRUE(record);
    // The type is "receipt" although the model says "Label Printer", since the receipt keywords
    // take precedence and match "Zebra".
    EXPECT_EQ(*record, (PrinterRecord{"Zebra", "Zebra ZPL Label Printer", "socket://10.0.0.5:9100",
                                      "receipt", true, "Stopped Printing", false, false, true}));

    // States 3 and 4 keep their number. An offline reason outweighs the idle state 3 and gives 7,
    // the unfamiliar state 9 gives 1, and a missing state stays missing.
    struct Case {
        std::optional<int> state;
        std::vector<std::string> reasons;
        std::optional<std::uint32_t> status;
    } cases[] = {{3, {}, 3}, {4, {}, 4}, {3, {"offline-report"}, 7}, {9, {}, 1}, {std::nullopt, {}, std::nullopt}};
    for (const auto& c : cases) {
        tiklon::platform::cups::PrinterInfo p;
        p.name = "P";
        p.state = c.state;
        p.state_reasons = c.reasons;
        EXPECT_EQ(tiklon::printers::read_wmi_printer_row(p).PrinterStatus, c.status);
    }
    // No make and model and no device URI: "Unknown", as for a row without them.
    tiklon::platform::cups::PrinterInfo bare;
    bare.name = "Bare";
    auto bare_record = tiklon::printers::printer_record_from_wmi_row(tiklon::printers::read_wmi_printer_row(bare));
    ASSERT_TRUE(bare_record);
    EXPECT_EQ(bare_record->driver_name, "Unknown");
    EXPECT_EQ(bare_record->port_name, "Unknown");
    // Sharing and location were not reported, so they stay empty; false would claim knowledge that
    // the queue did not give.
    EXPECT_EQ(bare_record->shared, std::nullopt);
    EXPECT_EQ(bare_record->local, std::nullopt);
}

TEST(PrinterQueryNames, FallbackAndStandardErrorLines) {
    testbed::FakePrintSystem system;
    // Failing the main source sends the listing on to the destinations, which succeed this time.
    system.printers = tiklon::platform::cups::PrintFailure{0x503, "down"};
    system.destinations = std::vector<std::string>{"A", "B"};

    testing::internal::CaptureStderr();
    auto names = tiklon::printers::get_printer_names(system);
    // The first failure is logged even though the call as a whole succeeds.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to get printers via WMI: HRESULT Call failed with: 0x503\n");
    // The result is a variant of names or error, so the alternative is asserted before std::get,
    // which would throw on the wrong one.
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(names));
    EXPECT_EQ(std::get<std::vector<std::string>>(names), (std::vector<std::string>{"A", "B"}));

    system.destinations = tiklon::platform::cups::PrintFailure{0x503, "down"};
    testing::internal::CaptureStderr();
    names = tiklon::printers::get_printer_names(system);
    // One line for each source, in the order they were tried.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to get printers via WMI: HRESULT Call failed with: 0x503\n"
              "Failed to get printers via WinAPI: EnumPrinters first call failed, code: 1283\n");
    ASSERT_TRUE(std::holds_alternative<tiklon::printers::PrinterError>(names));
    // The error handed back is that of the first source; the second failure shows only in the log.
    EXPECT_EQ(tiklon::printers::printer_error_to_string(std::get<tiklon::printers::PrinterError>(names)),
              "WMI Error: HRESULT Call failed with: 0x503");

    // An empty list from the server is an answer: the destinations are not asked.
    system.printers = std::vector<tiklon::platform::cups::PrinterInfo>{};
    testing::internal::CaptureStderr();
    names = tiklon::printers::get_printer_names(system);
    // No failure, so nothing is logged. This separates an empty answer from a failed one.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(std::get<std::vector<std::string>>(names).empty());
}

TEST(PrinterQueryText, TrimAndLowerCase) {
    // Trimming works on Unicode white space at both ends and leaves inner spaces alone, as in "x
    // y". The last row has a byte that is not valid UTF-8, which must survive while the spaces
    // around it go.
    struct Trim {
        std::string text, trimmed;
    } trims[] = {
        {" \t\u00A0Name\u2003\n", "Name"},
        {"\u0085x y\u3000", "x y"},
        {"   ", ""},
        {"\vName\f\r", "Name"},                             // U+000B is White_Space too
        {"\u1680\u200A\u2028\u2029\u202F\u205FName", "Name"},
        {"\u200BName\u180E", "\u200BName\u180E"},             // format characters are no space
        {std::string(" a\xff ", 4), std::string("a\xff", 2)},
    };
    for (const auto& t : trims) EXPECT_EQ(fw::trim_white_space(t.text), t.trimmed) << t.text;

    // Lowering may change the length: "İ" becomes an i followed by the combining dot U+0307.
    // Invalid bytes pass through unchanged. The rows with an explicit length matter for the
    // embedded zero, where a plain literal would end the string after its first letter.
    struct Lower {
        std::string text, lowered;
    } lowers[] = {
        {"ÄBC İ", "äbc i\u0307"},
        {"PIXMA RECEIPT", "pixma receipt"},
        {"ΟΔΟΣ ΟΔΟΣ.", "οδος οδος."},  // final sigma before a space or a stop
        {"ΣΑ Σ", "σα σ"},              // initial and standing alone: not final
        {"ΑΣ'Β", "ασ'β"},              // a word goes on past the apostrophe
        {"ǅ", "ǆ"},
        {std::string("AB\xff", 3), std::string("ab\xff", 3)},
        {std::string("\xC3\x84\0B", 4), std::string("\xC3\xA4\0b", 4)},  // U+0000 is a character too
    };
    // The same expectations hold in both passes, so "PIXMA RECEIPT" must get dotted i's under the
    // Turkish locale as well.
    testbed::in_each_locale([&] {
        for (const auto& l : lowers) EXPECT_EQ(tiklon::printers::lower_case(l.text), l.lowered) << l.text;
    });
}

}  // namespace
