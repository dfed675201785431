#include "framework/router.h"

#include <gtest/gtest.h>

#include "recording_sink.h"

namespace fw {
namespace {

// The keys the main window's page uses, plus others of the same grant.
ResolvedCapability main_grants() {
    std::map<std::string, std::vector<Grant>, std::less<>> grants;
    for (const char* key : {"plugin:window|is_maximized", "plugin:window|maximize", "plugin:window|unmaximize",
                            "plugin:window|minimize", "plugin:window|close", "plugin:window|destroy",
                            "plugin:window|toggle_maximize", "plugin:window|start_dragging", "plugin:window|set_focus",
                            "plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit", "plugin:dialog|save",
                            "plugin:fs|write_file", "plugin:app|version"}) {
        grants[key].push_back(Grant{"main", true});
    }
    grants["plugin:window|is_maximized"].push_back(Grant{"main", true});
    return ResolvedCapability(std::move(grants));
}

struct Harness {
    explicit Harness(CommandHandler handler = {}) : router(main_grants(), std::move(handler)) {
        for (const char* built : {"plugin:window|is_maximized", "plugin:event|listen", "plugin:window|close"}) {
            router.add(built, [](CommandCall& c) { c.responder->resolve(c.name); });
        }
    }

    // Routes one call and answers what the page received.
    std::vector<std::pair<bool, std::string>> call(std::string name, std::string label, bool local = true) {
        auto sink = std::make_shared<test::RecordingSink>();
        {
            CommandCall c{name, Json::object(), nullptr, test::window(std::move(label)),
                          std::make_shared<Responder>(name, sink)};
            router.route(c, local);
        }
        return sink->taken();
    }

    CommandRouter router;
};

using Answers = std::vector<std::pair<bool, std::string>>;

TEST(Router, AclRefusesWithTheExactText) {
    Harness h;
    struct Case {
        const char* name;
        const char* window;
        bool local;
        Answers expected;
    } cases[] = {
        {"plugin:window|hide", "main", true, {{false, R"("Command plugin:window|hide not allowed by ACL")"}}},
        {"plugin:window|set_title", "main", true, {{false, R"("Command plugin:window|set_title not allowed by ACL")"}}},
        {"plugin:window|set_decorations", "main", true,
         {{false, R"("Command plugin:window|set_decorations not allowed by ACL")"}}},
        {"plugin:event|listen", "splashscreen", true, {{false, R"("Command plugin:event|listen not allowed by ACL")"}}},
        {"plugin:window|is_maximized", "main", false,
         {{false, R"("Command plugin:window|is_maximized not allowed by ACL")"}}},
        {"plugin:window|is_maximized", "main", true, {{true, R"("plugin:window|is_maximized")"}}},
        // Granted but not built here.
        {"plugin:app|version", "main", true, {{false, R"("Command plugin:app|version not found")"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(h.call(c.name, c.window, c.local), c.expected) << c.name << " from " << c.window;
}

TEST(Router, SplashscreenIsRefusedEveryGrantedKey) {
    Harness h;
    const auto capability = main_grants();
    for (const auto& [key, grants] : capability.grants()) {
        EXPECT_EQ(h.call(key, "splashscreen"), (Answers{{false, "\"Command " + key + " not allowed by ACL\""}}));
    }
}

TEST(Router, ProgramCommandsAreOpenToBothWindows) {
    Harness h([](CommandCall& c) {
        if (c.name != "list_labels") return false;
        c.responder->resolve(Json::array({Json::array(), 0}));
        return true;
    });
    for (const char* window : {"main", "splashscreen"}) {
        EXPECT_EQ(h.call("list_labels", window), (Answers{{true, "[[],0]"}}));
        EXPECT_EQ(h.call("Save_Label", window), (Answers{{false, R"("Command Save_Label not found")"}}));
    }
    // A name is whole with what follows a NUL in it, and so is the answer's text: its JSON form
    // writes the NUL as \u0000.
    using namespace std::string_literals;
    EXPECT_EQ(h.call("list_labels\0x"s, "main"), (Answers{{false, R"("Command list_labels\u0000x not found")"}}));
    EXPECT_EQ(h.call("plugin:window|is_maximized\0"s, "main"),
              (Answers{{false, R"("Command plugin:window|is_maximized\u0000 not allowed by ACL")"}}));
    // Without a handler every program command is unknown.
    Harness bare;
    EXPECT_EQ(bare.call("list_labels", "main"), (Answers{{false, R"("Command list_labels not found")"}}));
}

TEST(RouterAnswers, AnswersExactlyOnceOnEveryPath) {
    struct Case {
        const char* path;
        std::function<void(CommandCall&)> body;
        Answers expected;
    } cases[] = {
        {"resolve twice", [](CommandCall& c) { c.responder->resolve(1); c.responder->resolve(2); }, {{true, "1"}}},
        {"reject then resolve", [](CommandCall& c) { c.responder->reject("no"); c.responder->resolve(2); },
         {{false, R"("no")"}}},
        {"resolve text", [](CommandCall& c) { c.responder->resolve_json_text(R"({"a":1})"); }, {{true, R"({"a":1})"}}},
        {"invalid UTF-8 error", [](CommandCall& c) { c.responder->reject("bad \xff!"); },
         {{false, "\"bad \xEF\xBF\xBD!\""}}},
        {"dropped unanswered", [](CommandCall&) {}, {{false, R"("Command cmd ended without an answer")"}}},
        {"throws before answering", [](CommandCall&) { throw std::runtime_error("boom"); },
         {{false, R"("Command cmd failed: boom")"}}},
        {"throws after answering", [](CommandCall& c) { c.responder->resolve(nullptr); throw std::runtime_error("x"); },
         {{true, "null"}}},
    };
    for (auto& c : cases) {
        CommandRouter router({}, [&](CommandCall& call) { c.body(call); return true; });
        auto sink = std::make_shared<test::RecordingSink>();
        {
            CommandCall call{"cmd", Json::object(), nullptr, test::window("main"), std::make_shared<Responder>("cmd", sink)};
            router.route(call, true);
        }
        EXPECT_EQ(sink->taken(), c.expected) << c.path;
    }
}

TEST(RouterAnswers, AnswerFromAnotherThreadAfterTheCallReturned) {
    auto sink = std::make_shared<test::RecordingSink>();
    std::thread worker;
    CommandRouter router({}, [&](CommandCall& call) {
        worker = std::thread([responder = call.responder] { responder->resolve("late"); });
        return true;
    });
    {
        CommandCall call{"cmd", Json::object(), nullptr, test::window("main"), std::make_shared<Responder>("cmd", sink)};
        router.route(call, true);
    }
    worker.join();
    EXPECT_EQ(sink->taken(), (Answers{{true, R"("late")"}}));
}

}  // namespace
}  // namespace fw
