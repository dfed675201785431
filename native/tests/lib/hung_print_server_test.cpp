// Printer and print commands against a print server that takes connections and never answers:
// the dispatching thread (the UI thread in the program) is never held, and every command ends with
// its failure text once the server's time is up.
#include <gtest/gtest.h>

#include "framework/json.h"
#include "framework/json_writer.h"
#include "printing/image.h"
#include "support/cups_server.h"
#include "support/dispatch_call.h"

namespace {

namespace tp = tiklon::printing;

struct Pending {
    std::string command;
    std::shared_ptr<testbed::WaitingSink> sink;
    std::string expected;  // the answer's JSON text
};

// Dispatches without waiting; the answer is left to arrive in the sink.
std::shared_ptr<testbed::WaitingSink> dispatch(const std::string& command, const std::string& args_json) {
    auto sink = std::make_shared<testbed::WaitingSink>();
    fw::CommandCall call{command, *fw::parse_json(args_json), nullptr, nullptr,
                         std::make_shared<fw::Responder>(command, sink)};
    EXPECT_TRUE(tiklon::lib::dispatch_command(call)) << command;
    return sink;
}

std::string label_data_url() {
    tp::Image image{8, 8, tp::ColorType::L8, std::vector<std::uint8_t>(64, 0)};
    auto png = tp::encode_png(image);
    return "data:image/png;base64," + tp::encode_base64(png->data(), png->size());
}

TEST(HungPrintServerCommands, NeverHoldTheDispatchingThreadAndEndWithTheirFailureText) {
    testbed::SilentPrintServer server;
    // The texts of a failed server query (its status, server-error-service-unavailable, 0x502).
    const std::string timed_out = "HRESULT Call failed with: 0x502";
    const std::string image = label_data_url();
    const std::string payload = R"({"payload":{"printerName":"Dock","imageData":")" + image +
                                R"(","width":10,"height":10,"offsetX":0,"offsetY":0,"copies":2,"protocol":"ZPL"}})";
    const std::string raw_image = R"({"printerName":"Dock","imageBase64":")" + image +
                                  R"(","labelWidthMm":10,"labelHeightMm":10,"offsetXMm":0,"offsetYMm":0})";
    std::vector<Pending> pending;
    const auto add = [&](const std::string& command, const std::string& args, const std::string& answer) {
        pending.push_back({command, dispatch(command, args), answer});
    };
    add("list_printers", "{}", fw::json_string_literal("WMI Error: " + timed_out));
    add("filter_printers", R"({"printerType":"label"})", fw::json_string_literal("WMI Error: " + timed_out));
    add("get_printer_details_command", "{}",
        fw::json_string_literal("WinAPI Error: EnumPrinters first call failed, code: 1282"));
    add("get_printer_dpi", R"({"printerName":"Dock"})", "null");
    add("print_label_protocol", payload, fw::json_string_literal("Failed to open printer 'Dock' (Error code: 0x502)"));
    add("print_raw_image", raw_image, fw::json_string_literal("Failed to open printer (Error: 0x502)"));

    // Every one of them is waiting for the server; a window command is answered meanwhile, before
    // its dispatch returns.
    for (const auto& p : pending) EXPECT_FALSE(p.sink->answered()) << p.command << " answered before the time-out";
    auto platform = dispatch("get_platform_info", "{}");
    ASSERT_TRUE(platform->answered());
    EXPECT_EQ(platform->wait().json, R"("linux")");

    for (const auto& p : pending) EXPECT_EQ(p.sink->wait().json, p.expected) << p.command;
}

}  // namespace
