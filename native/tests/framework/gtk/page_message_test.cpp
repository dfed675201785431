#include <gtest/gtest.h>

#include <string>

#include "framework/gtk/page_message.h"

namespace fw::gtk {
namespace {

using Kind = PageMessage::Kind;
using namespace std::string_literals;

// A message as a page's script builds it: `source` is a JavaScript expression. One context serves
// the whole run, as a page's does: the end of JSC's VM releases a shared_ptr through this program's
// copy of libstdc++'s code, whose type check under the sanitizers cannot know JSC's own types.
PageMessage read(const std::string& source, std::string_view page_key = "k3y") {
    static JSCContext* const context = jsc_context_new();
    JSCValue* value = jsc_context_evaluate(context, ("(" + source + ")").c_str(), -1);
    PageMessage message = read_page_message(value, page_key);
    g_object_unref(value);
    return message;
}

// JSC hands a string over as UTF-8 only up to a lone surrogate, which no UTF-8 can hold: each
// string of a message is read with its length, and one that comes back short runs nothing.
TEST(PageMessage, ReadsEveryStringWhole) {
    struct Case {
        const char* what;
        std::string source;
        Kind kind;
        std::string text;  // the refusal, or the notice
        std::string name;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"a lone high surrogate in the name", R"({cmd: 'get_label\uD800x', key: 'k3y', payload: '{"id":1}'})",
         Kind::call, "", "get_label" + fffd + "x"},
        {"a lone low surrogate in the name", R"({cmd: '\uDC00get_label', key: 'k3y', payload: '{}'})", Kind::call, "",
         fffd + "get_label"},
        {"a lone surrogate after the text of its escape", R"({cmd: 'a\\uD800\uD800', key: 'k3y'})", Kind::call, "",
         "a\\uD800" + fffd},
        {"a NUL in the name", R"({cmd: 'get_label\0x', key: 'k3y'})", Kind::call, "", "get_label\0x"s},
        {"a pair in the name is its character", R"({cmd: 'a\uD83D\uDE00', key: 'k3y'})", Kind::call, "",
         "a\xF0\x9F\x98\x80"},
        {"the key and a lone high surrogate", R"({cmd: 'echo', key: 'k3y\uD800', payload: '{}'})", Kind::stranger,
         "Command echo not allowed by ACL", "echo"},
        {"the key and a lone low surrogate", R"({cmd: 'echo', key: 'k3y\uDC00'})", Kind::stranger,
         "Command echo not allowed by ACL", "echo"},
        {"the key and a NUL", R"({cmd: 'echo', key: 'k3y\0'})", Kind::stranger, "Command echo not allowed by ACL",
         "echo"},
        {"a page not of ours", R"({cmd: 'echo', key: ''})", Kind::stranger, "Command echo not allowed by ACL", "echo"},
        {"no object", "'echo'", Kind::stranger, "invalid command message", ""},
        {"a NUL after the body", R"({cmd: 'get_label', key: 'k3y', payload: '{"id":1}\0garbage'})", Kind::refused,
         "invalid args for command get_label: unexpected NUL at byte 8; expected end of input", "get_label"},
        {"a lone surrogate after the body", R"({cmd: 'get_label', key: 'k3y', payload: '{"id":1}\uD800garbage'})",
         Kind::refused, "invalid args for command get_label: the body holds a lone surrogate", "get_label"},
        {"a lone low surrogate in a value", R"({cmd: 'echo', key: 'k3y', payload: '{"name":"a\uDC00b"}'})",
         Kind::refused, "invalid args for command echo: the body holds a lone surrogate", "echo"},
        {"a lone surrogate in a raw body", R"({cmd: 'echo', key: 'k3y', bytes: 'AAE=\uD800'})", Kind::refused,
         "invalid args for command echo: the body is not base64 text", "echo"},
        {"a lone surrogate in a header",
         R"({cmd: 'echo', key: 'k3y', bytes: 'AAE=', headers: {path: '/tmp/a\uD800.sh'}})", Kind::refused, "invalid args for command echo: the header path holds a lone surrogate", "echo"},
        {"a notice and a lone surrogate", R"({key: 'k3y', notice: 'painted\uD800'})", Kind::notice, "", ""},
        {"a notice", R"({key: 'k3y', notice: 'drawn'})", Kind::notice, "drawn", ""},
    };
    for (const auto& c : cases) {
        const auto message = read(c.source);
        EXPECT_EQ(message.kind, c.kind) << c.what << ": " << message.text;
        EXPECT_EQ(message.text, c.text) << c.what;
        EXPECT_EQ(message.name, c.name) << c.what;
    }
    // Without a key of its own, a page is a stranger whatever it sends.
    EXPECT_EQ(read("{cmd: 'echo', key: ''}", "").kind, Kind::stranger);
}

TEST(PageMessage, ReadsTheBodyAndHeadersOfACall) {
    const auto call = read(R"({cmd: 'echo', key: 'k3y', payload: '{"t":"\\u0000 \u00fc \uD83D\uDE00","n":[1]}'})");
    ASSERT_EQ(call.kind, Kind::call) << call.text;
    EXPECT_EQ(std::get<Json>(call.body), Json({{"t", "\0 \xC3\xBC \xF0\x9F\x98\x80"s}, {"n", {1}}}));
    EXPECT_EQ(call.body_bytes, std::string(R"({"t":"\u0000 ü 😀","n":[1]})").size());

    const auto raw = read(R"({cmd: 'plugin:fs|write_file', key: 'k3y', bytes: 'AAE=', headers: {path: '%2Ftmp%2Fa'}})");
    ASSERT_EQ(raw.kind, Kind::call) << raw.text;
    EXPECT_EQ(std::get<Bytes>(raw.body), (Bytes{0, 1}));
    EXPECT_EQ(raw.headers, (std::map<std::string, std::string>{{"path", "%2Ftmp%2Fa"}}));

    // A body that is not JSON, or holds more after its value, is refused with the parser's words.
    for (const char* payload : {"{\"id\":1}garbage", "{\"id\":1} {}", "{\"name\":\"a\\uDC00\"}"}) {
        const auto refused = read(std::string("{cmd: 'echo', key: 'k3y', payload: ") + Json(payload).dump() + "}");
        EXPECT_EQ(refused.kind, Kind::refused) << payload;
        EXPECT_TRUE(refused.text.starts_with("invalid args for command echo: ")) << refused.text;
    }
}

}  // namespace
}  // namespace fw::gtk
