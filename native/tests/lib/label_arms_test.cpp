// The label commands as the front end calls them, through the dispatcher, against a real database
// in a temporary folder.
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "fake_app.h"
#include "framework/json.h"
#include "lib/dispatcher.h"

namespace tiklon::lib::testing {
namespace {

// An application whose data folder is a temporary one, or that cannot resolve it.
class DataFolderApp final : public fw::AppHandle {
public:
    // Takes either a path or an error, and app_data_dir hands back that same result on each call,
    // so one class serves both the working and the failing case.
    explicit DataFolderApp(fw::Result<std::filesystem::path> dir) : dir_(std::move(dir)) {}
    fw::WindowRef find_window(std::string_view) override { return nullptr; }
    fw::Result<fw::WindowOpReply> send_window_op(const fw::WindowRef&, fw::WindowOp) override {
        return fw::make_error("no windows");
    }
    fw::Result<void> emit(std::string_view, const fw::Json&) override { return fw::ok(); }
    fw::Result<std::filesystem::path> app_data_dir() override { return dir_; }
    fw::Result<std::filesystem::path> resource_dir() override { return fw::make_error("no resource folder"); }
    fw::ManagedStates& managed_states() override { return states_; }

private:
    fw::Result<std::filesystem::path> dir_;
    // Belongs to this application object, so an application made anew starts with newly
    // constructed states and shares none with an earlier one.
    fw::ManagedStates states_;
};

// GoogleTest builds a new fixture for each test, so each starts with its own folder and
// application. That is why the tests can count on the first saved label having id 1.
class LabelArms : public ::testing::Test {
protected:
    // Names a folder below the temporary one without creating it. RefusedArgumentsTouchNothing
    // depends on that: if the folder exists, a command made it.
    std::filesystem::path data_dir() const { return dir_.path() / "com.vemra.tiklon"; }

    // Dispatches one call and answers its (success, JSON text).
    Answer call(const std::string& name, const std::string& body_json) {
        auto body = fw::parse_json(body_json);
        EXPECT_TRUE(body.ok()) << body_json;
        auto sink = std::make_shared<FakeSink>();
        // The call takes whatever `app_` holds at this moment, so a test that swaps the
        // application must do so before calling.
        auto command = make_call(name, body.ok() ? *body : fw::Json(), app_, sink);
        EXPECT_TRUE(dispatch_command(command)) << name;
        // The answer may arrive after dispatch_command has returned, so the count below is checked
        // once the first answer is in.
        auto answer = sink->wait_first();
        EXPECT_EQ(sink->count(), 1u) << name << " must answer exactly once";
        return answer;
    }
    // Returns the raw JSON text, so expected values are compared as written: an empty success is
    // `null`, and 50 has to appear as `50.0`.
    std::string ok(const std::string& name, const std::string& body_json) {
        auto answer = call(name, body_json);
        EXPECT_TRUE(answer.success) << answer.json_text;
        return answer.json_text;
    }
    // Unlike `ok`, this decodes the answer, so the expected text needs no JSON quotes or escapes.
    // A rejection that is not a JSON string yields a marker that equals no expected message.
    std::string rejected(const std::string& name, const std::string& body_json) {
        auto answer = call(name, body_json);
        EXPECT_FALSE(answer.success) << answer.json_text;
        auto text = fw::parse_json(answer.json_text);
        return text.ok() && text->is_string() ? text->get<std::string>() : "<not a JSON string>";
    }

    // Must stay above `app_`: members are initialised in order of declaration, and the initialiser
    // of `app_` calls data_dir(), which reads this one. On destruction the fixture's hold on the
    // application is released first.
    testbed::TempDir dir_;
    std::shared_ptr<fw::AppHandle> app_ = std::make_shared<DataFolderApp>(data_dir());
};

constexpr const char* kSaveArgs =
    R"({"args":{"name":"Shipping","description":"Parcel","key":"KEY0000001","width":50,"height":30.5,)"
    R"("shape_type":"rectangle","margin":0,"json":"{\"a\":\"x\u0000y\"}","thumbnail_base64":"data:image/png;base64,AA=="}})";

TEST_F(LabelArms, LibraryRoundTripInTheFrontEndsShapes) {
    // A save answers with the new row's id.
    EXPECT_EQ(ok("save_label", kSaveArgs), "1");

    const auto stored_text = ok("get_label_by_key", R"({"key":"KEY0000001"})");
    auto stored = fw::parse_json(stored_text);
    ASSERT_TRUE(stored.ok());
    // The time is set during the save and cannot be known beforehand, so it is read from the
    // answer and put into the expected text. Using it for both members also demands that a new
    // label's `updated_at` equals its `created_at`.
    const auto created = (*stored)["created_at"].get<std::string>();
    EXPECT_EQ(stored_text, R"({"id":1,"name":"Shipping","description":"Parcel","key":"KEY0000001","width":50.0,)"
                           R"("height":30.5,"shape_type":"rectangle","margin":0.0,"json":"{\"a\":\"x\u0000y\"}",)"
                           R"("thumbnail_base64":"data:image/png;base64,AA==","created_at":")" +
                               created + R"(","updated_at":")" + created + R"("})");

    // The list answers a pair of rows and total. A row is an array with id and thumbnail but
    // without shape, margin or `json`, whereas get_label_by_key answers a full object; the front
    // end relies on position here, so the order matters.
    EXPECT_EQ(ok("list_labels", R"({"args":{"keyword":null,"offset":0,"limit":20}})"),
              R"([[[1,"Shipping","Parcel","KEY0000001",50.0,30.5,"data:image/png;base64,AA==",")" + created +
                  R"("]],1])");
    EXPECT_EQ(ok("list_labels", R"({"args":{"keyword":"nothing like it","offset":0,"limit":20}})"), "[[],0]");
    EXPECT_EQ(ok("get_label", R"({"id":1})"),
              R"(["Shipping","Parcel","KEY0000001",50.0,30.5,"{\"a\":\"x\u0000y\"}"])");

    // The body carries a key that is not a valid one. It has to be ignored, and the read below
    // still shows KEY0000001.
    EXPECT_EQ(ok("update_label", R"({"args":{"id":1,"key":"ignored!!!","name":"Renamed","description":"",)"
                                 R"("width":62,"height":29,"shape_type":"ellipse","margin":1.5,"json":"{}",)"
                                 R"("thumbnail_base64":""}})"),
              "null");
    const auto renamed = ok("get_label", R"({"id":1})");
    EXPECT_EQ(renamed, R"(["Renamed","","KEY0000001",62.0,29.0,"{}"])");

    EXPECT_EQ(ok("delete_label", R"({"id":1})"), "null");
    EXPECT_EQ(rejected("get_label_by_key", R"({"key":"KEY0000001"})"), "Label not found");
}

// The page does not wait for one call before it makes the next: the store takes them in the order
// they came, so a list made right after a save, an update and a delete sees all three.
TEST_F(LabelArms, CommandsRunInTheOrderTheyArrive) {
    // Keys must have 10 characters and differ between calls, as the column is unique.
    const auto save = [](const char* key) {
        return std::string(R"({"args":{"name":"n","description":"d","key":")") + key +
               R"(","width":1,"height":1,"shape_type":"rectangle","margin":0,"json":"{}","thumbnail_base64":""}})";
    };
    // The update and the delete name ids 1 and 2 before any answer has been seen, so they work
    // only if the two saves have already run, in this order.
    const std::pair<const char*, std::string> calls[] = {
        {"save_label", save("FIRST00001")},
        {"save_label", save("SECOND0002")},
        {"update_label", R"({"args":{"id":1,"name":"Renamed","description":"","width":2,"height":2,)"
                         R"("shape_type":"rectangle","margin":0,"json":"{}","thumbnail_base64":""}})"},
        {"delete_label", R"({"id":2})"},
        {"list_labels", R"({"args":{"offset":0,"limit":10}})"},
    };
    // Each call gets its own sink, and all five are dispatched before the first wait, so the calls
    // can really queue up behind one another.
    std::vector<std::shared_ptr<FakeSink>> sinks;
    for (const auto& [name, body] : calls) {
        sinks.push_back(std::make_shared<FakeSink>());
        auto command = make_call(name, *fw::parse_json(body), app_, sinks.back());
        ASSERT_TRUE(dispatch_command(command)) << name;
    }
    // Four answers for five calls: the list is parsed separately below, because its row contains a
    // creation time.
    const char* answers[] = {"1", "2", "null", "null"};
    for (std::size_t i = 0; i < std::size(answers); ++i) EXPECT_EQ(sinks[i]->wait_first().json_text, answers[i]);
    const auto page = fw::parse_json(sinks.back()->wait_first().json_text);
    ASSERT_TRUE(page.ok());
    // Two saves less one delete leave one row. This has to stop the test on a mismatch, since the
    // next lines index into that row.
    ASSERT_EQ((*page)[0].size(), 1u) << page->dump();
    EXPECT_EQ((*page)[0][0][1], "Renamed");
    EXPECT_EQ((*page)[1], 1);
}

TEST_F(LabelArms, BodyErrorsAreTheRejection) {
    // Creates the row that the second case collides with when it saves the same key again.
    ok("save_label", kSaveArgs);
    struct Case {
        std::string name, body, error;
    };
    // The id -3 is a valid int64, so it passes the argument reader and fails as a missing row.
    // `key0000001` differs from the stored key in case alone, so the lookup must be
    // case-sensitive.
    const Case cases[] = {
        {"save_label", R"({"args":["n","d","SHORT",1,1,"rectangle",0,"{}",""]})",
         "Invalid key: must be 10 ASCII characters"},
        {"save_label", kSaveArgs, "DB insert error: UNIQUE constraint failed: labels.key"},
        {"get_label", R"({"id":-3})", "Label not found"},
        {"get_label_by_key", R"({"key":"key0000001"})", "Label not found"},
    };
    for (const auto& c : cases) EXPECT_EQ(rejected(c.name, c.body), c.error) << c.name << " " << c.body;
    // Missing rows are no error for update and delete.
    EXPECT_EQ(ok("delete_label", R"({"id":99})"), "null");
}

TEST_F(LabelArms, RefusedArgumentsTouchNothing) {
    struct Case {
        std::string name, body, error;
    };
    // Each text is the argument and command names followed by the reader's own detail. For
    // `{"args":{"id":1}}` the id is accepted, and the detail names the next required member,
    // `name`.
    const Case cases[] = {
        {"get_label", "{}", "invalid args `id` for command `get_label`: command get_label missing required key id"},
        {"get_label", R"({"id":1.5})",
         "invalid args `id` for command `get_label`: invalid type: floating point `1.5`, expected int64"},
        {"get_label", R"({"id":18446744073709551615})",
         "invalid args `id` for command `get_label`: invalid value: integer `18446744073709551615`, expected int64"},
        {"delete_label", R"({"id":"7"})",
         "invalid args `id` for command `delete_label`: invalid type: string \"7\", expected int64"},
        {"get_label_by_key", R"({"key":5})",
         "invalid args `key` for command `get_label_by_key`: invalid type: integer `5`, expected a string"},
        {"save_label", "{}", "invalid args `args` for command `save_label`: command save_label missing required key args"},
        {"save_label", R"({"args":"x"})",
         "invalid args `args` for command `save_label`: invalid type: string \"x\", expected struct SaveLabelArgs"},
        {"update_label", R"({"args":{"id":1}})",
         "invalid args `args` for command `update_label`: missing field `name`"},
        {"list_labels", R"({"args":{}})", "invalid args `args` for command `list_labels`: missing field `offset`"},
    };
    for (const auto& c : cases) EXPECT_EQ(rejected(c.name, c.body), c.error) << c.name << " " << c.body;
    // A refused call never reached the store: not even the folder was made.
    EXPECT_FALSE(std::filesystem::exists(data_dir()));
}

TEST_F(LabelArms, UnresolvableDataFolderIsTheWholeAnswer) {
    // Replaces the fixture's application before the first call, so each command below meets the
    // failing folder.
    app_ = std::make_shared<DataFolderApp>(fw::make_error("unknown path"));
    // The arguments are all acceptable, including the nine-element array for the update, so the
    // rejection can come from nothing but the folder. All six label commands are listed, as each
    // has to report it in the same words.
    for (const auto& [name, body] : std::vector<std::pair<std::string, std::string>>{
             {"save_label", kSaveArgs},
             {"list_labels", R"({"args":{"offset":0,"limit":20}})"},
             {"get_label", R"({"id":1})"},
             {"get_label_by_key", R"({"key":"KEY0000001"})"},
             {"update_label", R"({"args":[1,"n","d",1,1,"r",0,"{}",""]})"},
             {"delete_label", R"({"id":1})"},
         }) {
        EXPECT_EQ(rejected(name, body), "DB init error: resolve app_data_dir failed: unknown path") << name;
    }
}

}  // namespace
}  // namespace tiklon::lib::testing
