// Answering a call from a body's Result: its value as JSON, or its error text.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_app.h"
#include "framework/args.h"
#include "lib/answer.h"

namespace tiklon::lib {
namespace {

// Compares the delivered text exactly, escapes included. Errors are sent as JSON strings: a quote
// and a newline come out escaped, and the byte FF, which is not valid UTF-8, comes out as EF BF
// BD, the encoding of U+FFFD.
TEST(Answer, WritesResultsAsValueOrErrorText) {
    using testing::FakeSink;
    struct Case {
        std::function<void(fw::CommandCall&)> answer_with;
        bool success;
        std::string text;
    };
    const Case cases[] = {
        {[](fw::CommandCall& c) { answer(c, fw::Result<std::vector<std::string>>({"A", "B"})); }, true,
         R"(["A","B"])"},
        {[](fw::CommandCall& c) { answer(c, fw::Result<std::int64_t>(42)); }, true, "42"},
        {[](fw::CommandCall& c) { answer(c, fw::Result<std::optional<int>>(std::nullopt)); }, true, "null"},
        {[](fw::CommandCall& c) { answer(c, fw::ok()); }, true, "null"},
        {[](fw::CommandCall& c) { answer(c, fw::Result<void>(fw::make_error("Failed: \"x\"\n"))); }, false,
         R"("Failed: \"x\"\n")"},
        {[](fw::CommandCall& c) { answer(c, fw::Result<double>(fw::make_error("bad \xFF"))); }, false,
         "\"bad \xEF\xBF\xBD\""},
        {[](fw::CommandCall& c) {
             auto n = fw::read_int64_argument(c, "get_label", "id");
             // The body is an empty object, so the read fails. refused() then answers with the
             // error itself and the body must return, or answer_null would answer a second time.
             if (refused(c, n)) return;
             answer_null(c);
         },
         false, R"("invalid args `id` for command `get_label`: command get_label missing required key id")"},
    };
    for (const auto& c : cases) {
        auto sink = std::make_shared<FakeSink>();
        auto call = testing::make_call("cmd", fw::Json::object(), nullptr, sink);
        c.answer_with(call);
        // Lets go of the responder before counting, so that an answer delivered on its release
        // would be counted too.
        call.responder.reset();
        ASSERT_EQ(sink->count(), 1u) << c.text;
        auto a = sink->wait_first();
        EXPECT_EQ(a.success, c.success) << c.text;
        EXPECT_EQ(a.json_text, c.text);
    }
}

}  // namespace
}  // namespace tiklon::lib
