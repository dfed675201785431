/*
 * Runs the commands that open web addresses and resource files through the dispatcher, with a
 * recording opener in place of the real browser. The fixture installs the opener before each test
 * and takes it out afterwards, because it is set for the whole process. The tests check which text
 * reaches the opener and how its failures and refused arguments are worded to the page.
 */
#include "lib/url_arms.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

#include "fake_app.h"
#include "framework/json.h"
#include "framework/json_writer.h"
#include "lib/dispatcher.h"

namespace tiklon::lib::testing {
namespace {

class RecordingOpener final : public window::BrowserOpener {
public:
    fw::Result<void> open(std::string_view text) override {
        std::lock_guard lock(mutex_);
        // Recorded before the failure is returned, so an attempt that fails is counted too.
        opened_.emplace_back(text);
        if (failure) return fw::make_error(*failure);
        return fw::ok();
    }
    std::vector<std::string> opened() {
        std::lock_guard lock(mutex_);
        return opened_;
    }
    // Set this before sending a command: open reads it under the mutex, but a test writes it
    // without the lock.
    std::optional<std::string> failure;

private:
    std::mutex mutex_;
    std::vector<std::string> opened_;
};

class UrlArms : public ::testing::Test {
protected:
    void SetUp() override { set_browser_opener(opener_); }
    void TearDown() override { set_browser_opener(nullptr); }

    Answer call(const std::string& name, const std::string& body) {
        auto sink = std::make_shared<FakeSink>();
        // The parse result is used unchecked, so the body has to be valid JSON.
        auto command = make_call(name, *fw::parse_json(body), std::make_shared<FakeApp>(), sink);
        EXPECT_TRUE(dispatch_command(command)) << name;
        return sink->wait_first();
    }

    std::shared_ptr<RecordingOpener> opener_ = std::make_shared<RecordingOpener>();
};

TEST_F(UrlArms, UrlsReachTheOpenerUnchanged) {
    for (const std::string name : {"open_url_in_browser", "open_external_url", "open_website_url"}) {
        auto answer = call(name, R"({"url":" mailto:someone@example.com "})");
        EXPECT_TRUE(answer.success) << name;
        EXPECT_EQ(answer.json_text, "null");
    }
    // One entry for each of the three commands. The spaces at both ends and the mailto scheme show
    // that the text is neither trimmed nor limited to web addresses.
    EXPECT_EQ(opener_->opened(), std::vector<std::string>(3, " mailto:someone@example.com "));
}

TEST_F(UrlArms, OpenerFailuresAndRefusals) {
    opener_->failure = "failed to get default browser";
    struct Case {
        std::string name, body, error;
    };
    // The same opener failure is passed on bare by two commands, while open_website_url puts its
    // own prefix before it.
    const Case cases[] = {
        {"open_url_in_browser", R"({"url":"https://x"})", "failed to get default browser"},
        {"open_external_url", R"({"url":"https://x"})", "failed to get default browser"},
        {"open_website_url", R"({"url":"https://x"})", "Failed to open URL: failed to get default browser"},
        {"open_url_in_browser", "{}",
         "invalid args `url` for command `open_url_in_browser`: command open_url_in_browser missing required key url"},
        {"open_external_url", R"({"url":7})",
         "invalid args `url` for command `open_external_url`: invalid type: integer `7`, expected a string"},
        {"open_resource_file", R"({"name":"x"})",
         "invalid args `filename` for command `open_resource_file`: command open_resource_file missing required key "
         "filename"},
        // The fake application has no resource folder.
        {"open_resource_file", R"({"filename":"guide.html"})",
         "Failed to get resource directory: no resource folder"},
    };
    for (const auto& c : cases) {
        auto answer = call(c.name, c.body);
        EXPECT_FALSE(answer.success) << c.name;
        EXPECT_EQ(answer.json_text, fw::json_string_literal(c.error)) << c.name;
    }
    // The first three cases reach the opener. The other four end earlier, on their arguments or on
    // the missing resource folder.
    EXPECT_EQ(opener_->opened().size(), 3u);
}

}  // namespace
}  // namespace tiklon::lib::testing
