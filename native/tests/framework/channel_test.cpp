// Answers and events on their way to a page: the page must still be there to get them.
#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include "recording_sink.h"
#include "framework/events.h"
#include "framework/view_link.h"

namespace fw {
namespace {

// A hand-cranked UI thread: jobs may be posted from any thread and wait in the queue until the
// test calls `run`. The posted function keeps a bare `this`, so the FakeUi must outlive whatever
// holds it.
struct FakeUi {
    UiPost post() {
        return [this](std::function<void()> job) {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        };
    }
    // The queue is swapped out under the lock and run without it. A job that posts another would
    // otherwise lock the same mutex twice, and its new job now waits for the next `run`.
    void run() {
        std::deque<std::function<void()>> now;
        {
            std::lock_guard lock(mutex);
            now.swap(jobs);
        }
        for (auto& j : now) j();
    }
    std::mutex mutex;
    std::deque<std::function<void()>> jobs;
};

TEST(ChannelAnswers, OnlyThePageThatAskedGetsTheAnswer) {
    struct Case {
        const char* what;
        // Takes the shared_ptr by reference so that a case can reset the test's own link, which is
        // how a destroyed view is played.
        std::function<void(std::shared_ptr<ViewLink>&, Responder&)> between;
        std::vector<std::string> expected;
    } cases[] = {
        {"answered", [](auto&, Responder& r) { r.resolve(42); }, {"ok 42"}},
        {"rejected", [](auto&, Responder& r) { r.reject("Command x not allowed by ACL"); },
         {R"(err "Command x not allowed by ACL")"}},
        {"dropped unanswered", [](auto&, Responder&) {}, {R"(err "Command cmd ended without an answer")"}},
        {"page reloaded first", [](auto& link, Responder& r) { link->next_page(); r.resolve(1); }, {}},
        {"view closed first", [](auto& link, Responder& r) { link->close(); r.resolve(1); }, {}},
        {"view destroyed first", [](auto& link, Responder& r) { link.reset(); r.resolve(1); }, {}},
    };
    for (auto& c : cases) {
        FakeUi ui;
        auto link = std::make_shared<ViewLink>(1);
        std::vector<std::string> seen;
        {
            // The sink is given the page number current at this moment. After `next_page` the
            // number no longer matches, and the answer of the old page has to be discarded. The
            // inner scope ends the responder before the queue runs, which is what produces the
            // error for a command that never answered.
            auto responder = std::make_shared<Responder>(
                "cmd", std::make_shared<PageAnswerSink>(ui.post(), link, link->page(), [&](bool ok, std::string text) {
                    // The text arrives already written as JSON: 42 becomes "ok 42", while an error
                    // message keeps its quotes.
                    seen.push_back((ok ? "ok " : "err ") + text);
                }));
            // Answered from a worker, as asynchronous commands do.
            std::thread([&] { c.between(link, *responder); }).join();
        }
        // Answering on the worker may only queue a job. Reading `seen` here is free of races
        // because the worker has been joined.
        EXPECT_TRUE(seen.empty()) << c.what << ": delivered before the UI thread ran";
        ui.run();
        EXPECT_EQ(seen, c.expected) << c.what;
    }
}

TEST(ChannelEvents, ListenersHearTheirEventsAndGoWithTheirView) {
    EventHub hub;
    // The optional name narrows a listener to events of one window, and nullopt hears them for
    // whichever window. The last number is the handler, which the checks below use to tell
    // listeners apart.
    const auto any = hub.listen_page(1, 1, "main", "show-about", std::nullopt, 10);
    const auto resized_main = hub.listen_page(1, 1, "main", std::string(kResizedEvent), "main", 11);
    hub.listen_page(2, 1, "splashscreen", std::string(kResizedEvent), "splashscreen", 20);
    const auto close_any = hub.listen_page(2, 1, "splashscreen", std::string(kCloseRequestedEvent), std::nullopt, 21);

    auto handlers = [&](std::string_view event, std::optional<std::string_view> window) {
        std::vector<std::int64_t> out;
        for (const auto& d : hub.page_listeners(event, window)) out.push_back(d.handler);
        return out;
    };
    EXPECT_EQ(handlers("show-about", std::nullopt), (std::vector<std::int64_t>{10}));
    EXPECT_EQ(handlers(kResizedEvent, "main"), (std::vector<std::int64_t>{11}));
    // An event sent without a window passes the listeners' window filters, so both 11 and 20 hear
    // it; sent for main, only 11 does.
    EXPECT_EQ(handlers(kResizedEvent, std::nullopt), (std::vector<std::int64_t>{11, 20}));
    EXPECT_EQ(handlers(kCloseRequestedEvent, "main"), (std::vector<std::int64_t>{21}));
    // Only a page's own listener makes its window's close a request.
    EXPECT_FALSE(hub.window_listens("main", kCloseRequestedEvent));
    // Handler 21 also hears main's close event, but it lives in the splashscreen's page, so it
    // counts for the splashscreen alone.
    EXPECT_TRUE(hub.window_listens("splashscreen", kCloseRequestedEvent));

    EXPECT_FALSE(hub.unlisten_page(2, any));  // not its listener
    EXPECT_TRUE(hub.unlisten_page(1, any));
    EXPECT_TRUE(handlers("show-about", std::nullopt).empty());
    hub.forget_view(2);
    // Forgetting the view has already removed this listener, so there is nothing left to take off.
    EXPECT_FALSE(hub.unlisten_page(2, close_any));
    EXPECT_EQ(handlers(kResizedEvent, std::nullopt), (std::vector<std::int64_t>{11}));
    // The id handed out at registration is the one a delivery carries.
    EXPECT_EQ(hub.page_listeners(kResizedEvent, "main")[0].id, resized_main);

    std::vector<Json> heard;
    const auto native = hub.listen_native("show-about", [&](const Json& p) { heard.push_back(p); });
    hub.emit_native("show-about", nullptr);
    hub.emit_native("show-preferences", nullptr);
    hub.unlisten_native(native);
    hub.emit_native("show-about", 1);
    // One null is left: the second event has another name, and the third comes after the listener
    // was removed.
    EXPECT_EQ(heard, (std::vector<Json>{nullptr}));
}

TEST(ChannelEvents, EventNamesAndTheScriptThatDeliversThem) {
    // The name ends up inside a string literal of a script, so quotes, spaces and brackets have to
    // be refused.
    for (const char* good : {"show-about", "tiklon://resized", "a_b:c/d-1"}) EXPECT_TRUE(valid_event_name(good)) << good;
    for (const char* bad : {"", "a b", "x\");alert(1);//", "é"}) EXPECT_FALSE(valid_event_name(bad)) << bad;
    // Of the four numbers the last two reach the page: handler 7 and id 3. The payload is put in
    // as JSON text without further quoting, and a page that has no bridge object ignores the call.
    EXPECT_EQ(event_script("show-about", {1, 1, 7, 3}, "null"),
              R"JS((function(b){if(b&&b.onEvent)b.onEvent({event:"show-about",id:3,handler:7,payload:null});})(window.__TIKLON_BRIDGE__);)JS");
}

}  // namespace
}  // namespace fw
