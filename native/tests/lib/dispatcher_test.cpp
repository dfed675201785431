/*
 * Checks how a command is found by name, how bad arguments are refused and where the answer comes
 * from. Tests build a call around a FakeSink, pass it to dispatch_command and read the answer back
 * from the sink. A true result means the call was taken and will be answered once; false means the
 * name is unknown and the call is left as it was. The command table is also compared directly with
 * lists of names, so adding or moving a command means changing those lists. Apart from
 * set_complete, no command gets past its arguments here.
 */
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "fake_app.h"
#include "framework/json.h"
#include "framework/json_writer.h"
#include "lib/dispatcher.h"
#include "lib/handover.h"

namespace tiklon::lib::testing {
namespace {

fw::Json parse(const std::string& text) {
    // Text that does not parse fails the test but yields an empty Json, so the remaining cases
    // still run.
    auto parsed = fw::parse_json(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed : fw::Json();
}

// An application with the hand-over state registered, long after start so nothing waits.
std::shared_ptr<FakeApp> app_with_state() {
    auto app = std::make_shared<FakeApp>();
    // Without this registration set_complete answers that its state is not managed, as the last
    // test shows.
    app->managed_states().manage(std::make_shared<SharedSetupState>(Instant{}));
    return app;
}

TEST(DispatcherTable, HoldsEachOfTheProgramsCommandsOnce) {
    const std::set<std::string_view> known = {
        "save_label", "update_label", "list_labels", "get_label", "get_label_by_key", "delete_label",
        "list_printers", "get_printer_details_command", "filter_printers", "get_printer_dpi", "debug_wmi",
        "list_system_fonts", "get_platform_info", "open_website_url", "open_url_in_browser", "open_external_url",
        "open_resource_file", "show_about_window", "show_preferences", "minimize_window", "close_window",
        "toggle_maximize_window", "print_raw_image", "print_raw_image_cross_platform", "print_label_protocol",
        "set_complete"};
    // The window's own commands stay on the UI thread; all that may wait runs elsewhere.
    const std::set<std::string_view> on_ui_thread = {"debug_wmi",        "get_platform_info", "show_about_window",
                                                     "show_preferences", "minimize_window",   "close_window",
                                                     "toggle_maximize_window", "open_website_url"};
    // Reads are listed with the writes, so moving list_labels alone out of the ordered group fails
    // the test.
    const std::set<std::string_view> in_order = {"save_label",       "update_label", "list_labels", "get_label",
                                                 "get_label_by_key", "delete_label"};
    std::set<std::string_view> seen;
    for (const auto& row : command_table()) {
        // insert reports false for a name already seen. The set comparison at the end would not
        // notice a repeated row.
        EXPECT_TRUE(seen.insert(row.name).second) << row.name << " twice";
        // Compares two truth values, so it fails both for a listed command that runs elsewhere and
        // for an unlisted one that runs on the UI thread. print_raw_image is in neither list, so
        // both this check and the next expect false for it.
        EXPECT_EQ(row.runs == Runs::Ui, on_ui_thread.count(row.name) == 1) << row.name;
        EXPECT_EQ(row.runs == Runs::InOrder, in_order.count(row.name) == 1) << row.name;
        EXPECT_NE(row.arm, nullptr) << row.name;
    }
    // Catches missing rows as well as rows added without a change to the list above.
    EXPECT_EQ(seen, known);
}

// Refusals only: no body runs. The first bad argument in reading order is the one answered.
TEST(Dispatcher, RefusesBadArgumentsOfEveryKindOnce) {
    struct Case {
        std::string command;
        fw::CommandBody body;
        std::string refusal;
    };
    const std::string bytes_args =
        "invalid args `args` for command `save_label`: command save_label expected a value for key args but the "
        "IPC call used a bytes payload";
    // Some cases sit on an edge. 18446744073709551615 is 2^64-1, an integer too large for int64,
    // so its value is refused and not its type; 3000000000 likewise exceeds the int32 maximum of
    // 2147483647. An array body counts as lacking the key. In the first print_raw_image case both
    // arguments are bad and imageBase64 stands first in the JSON, yet printerName is reported: the
    // order is the command's, not the sender's.
    const Case cases[] = {
        {"get_label", parse("{}"), "invalid args `id` for command `get_label`: command get_label missing required key id"},
        {"get_label", parse("[4]"), "invalid args `id` for command `get_label`: command get_label missing required key id"},
        {"get_label", parse(R"({"id":1.5})"),
         "invalid args `id` for command `get_label`: invalid type: floating point `1.5`, expected int64"},
        {"delete_label", parse(R"({"id":18446744073709551615})"),
         "invalid args `id` for command `delete_label`: invalid value: integer `18446744073709551615`, expected int64"},
        {"get_printer_dpi", parse(R"({"printerName":7})"),
         "invalid args `printerName` for command `get_printer_dpi`: invalid type: integer `7`, expected a string"},
        {"filter_printers", parse(R"({"printerType":null})"),
         "invalid args `printerType` for command `filter_printers`: invalid type: null, expected a string"},
        {"print_raw_image", parse(R"({"imageBase64":2,"printerName":1})"),
         "invalid args `printerName` for command `print_raw_image`: invalid type: integer `1`, expected a string"},
        {"print_raw_image",
         parse(R"({"printerName":"p","imageBase64":"x","labelWidthMm":1,"labelHeightMm":1,"offsetXMm":0,)"
               R"("offsetYMm":0,"dpi":3000000000})"),
         "invalid args `dpi` for command `print_raw_image`: invalid value: integer `3000000000`, expected int32"},
        {"save_label", parse(R"({"args":"x"})"),
         "invalid args `args` for command `save_label`: invalid type: string \"x\", expected struct SaveLabelArgs"},
        {"save_label", fw::Bytes{1}, bytes_args},
        {"list_labels", parse(R"({"args":{}})"), "invalid args `args` for command `list_labels`: missing field `offset`"},
        {"print_label_protocol", parse("{}"),
         "invalid args `payload` for command `print_label_protocol`: command print_label_protocol missing required "
         "key payload"},
    };
    for (const auto& c : cases) {
        auto sink = std::make_shared<FakeSink>();
        auto call = make_call(c.command, c.body, app_with_state(), sink);
        // A refused call still counts as taken; with false the framework would answer it as well.
        ASSERT_TRUE(dispatch_command(call)) << c.command;
        const Answer answer = sink->wait_first();
        EXPECT_FALSE(answer.success) << c.command;
        // The refusal travels as a JSON string, so the plain text of the case is quoted and
        // escaped before comparing.
        EXPECT_EQ(answer.json_text, fw::json_string_literal(c.refusal)) << c.command;
        EXPECT_EQ(sink->count(), 1u) << c.command;
    }
}

TEST(Dispatcher, LeavesNamesOutsideTheTableToTheFramework) {
    using namespace std::string_literals;
    // Names must match exactly, in case, spaces and length. The s suffix keeps zero bytes:
    // "get_label\0"s has ten characters, whereas a plain literal would be cut to the nine of a
    // known command.
    for (std::string name : {"Save_Label"s, "save_label "s, "save"s, ""s, "set_complete "s, "Set_Complete"s,
                             "set_completed"s, " set_complete"s, "plugin:dialog|save"s, "set_complete\0x"s,
                             "get_label\0"s, "\0get_label"s}) {
        auto sink = std::make_shared<FakeSink>();
        // The body would suit set_complete, so only the name can be the reason for turning the
        // call away.
        auto call = make_call(name, parse(R"({"task":"frontend"})"), app_with_state(), sink);
        EXPECT_FALSE(dispatch_command(call)) << name;
        // The framework answers with the call it got back untouched.
        ASSERT_NE(call.responder, nullptr);
        EXPECT_FALSE(call.responder->answered()) << name;
        EXPECT_EQ(call.name, name);
    }
}

TEST(Dispatcher, AnswersSetCompleteOnceFromItsTask) {
    struct Case {
        std::string label;
        fw::CommandBody body;
        bool success;
        std::string answer;
    };
    const std::string missing =
        "\"invalid args `task` for command `set_complete`: command set_complete missing required key task\"";
    // Keys that are not asked for are ignored, also one that differs only in case. Bodies that are
    // not objects count as lacking the key, while an empty task is present and so gets as far as
    // the check of its name. The bytes body spells an empty object but is refused as bytes,
    // without being parsed.
    const Case cases[] = {
        {"ready", parse(R"({"task":"frontend"})"), true, "null"},
        {"extra keys", parse(R"({"task":"backend","extra":true,"Task":1})"), true, "null"},
        {"other task", parse(R"({"task":"Frontend"})"), false, "\"Invalid task: Frontend\""},
        {"empty task", parse(R"({"task":""})"), false, "\"Invalid task: \""},
        {"empty object", parse("{}"), false, missing},
        {"array body", parse(R"(["frontend"])"), false, missing},
        {"string body", parse(R"("frontend")"), false, missing},
        {"null body", parse("null"), false, missing},
        {"null task", parse(R"({"task":null})"), false,
         "\"invalid args `task` for command `set_complete`: invalid type: null, expected a string\""},
        {"number task", parse(R"({"task":7})"), false,
         "\"invalid args `task` for command `set_complete`: invalid type: integer `7`, expected a string\""},
        {"bytes body", fw::Bytes{'{', '}'}, false,
         "\"invalid args `task` for command `set_complete`: command set_complete expected a value for key task but "
         "the IPC call used a bytes payload\""},
    };
    for (const auto& c : cases) {
        auto sink = std::make_shared<FakeSink>();
        auto call = make_call("set_complete", c.body, app_with_state(), sink);
        ASSERT_TRUE(dispatch_command(call)) << c.label;
        const Answer answer = sink->wait_first();
        EXPECT_EQ(answer.success, c.success) << c.label;
        EXPECT_EQ(answer.json_text, c.answer) << c.label;
        // Asynchronous: the answer comes from the task, not from the dispatching thread.
        EXPECT_NE(answer.thread, std::this_thread::get_id()) << c.label;
        // Checked after the wait, since the answer may arrive after dispatch_command has returned.
        EXPECT_EQ(sink->count(), 1u) << c.label;
    }
}

TEST(Dispatcher, SetCompleteWithoutItsStateStillAnswers) {
    auto sink = std::make_shared<FakeSink>();
    // This application has no state registered. The task name is valid, so the missing state is
    // the only reason to refuse, and the page must still get an answer.
    auto call = make_call("set_complete", parse(R"({"task":"frontend"})"), std::make_shared<FakeApp>(), sink);
    ASSERT_TRUE(dispatch_command(call));
    const Answer answer = sink->wait_first();
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.json_text, "\"state not managed for field `state` on command `set_complete`\"");
}

}  // namespace
}  // namespace tiklon::lib::testing
