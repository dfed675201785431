#include "framework/navigation_policy.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

constexpr std::string_view kOrigin = "tiklon://localhost";

TEST(NavigationPolicy, PagesStayOnTheOriginAndClickedWebLinksGoToTheBrowser) {
    using V = NavigationVerdict;
    struct Case {
        const char* what;
        NavigationRequest request;
        NavigationVerdict verdict;
    } cases[] = {
        {"a page of ours", {"tiklon://localhost/index.html"}, V::Allow},
        {"the origin itself", {"tiklon://localhost"}, V::Allow},
        {"with a query", {"tiklon://localhost?x=1"}, V::Allow},
        {"a reload", {"tiklon://localhost/index.html#top", false, false, true}, V::Allow},
        {"a look-alike host", {"tiklon://localhost.example.com/"}, V::Refuse},
        {"another host of the scheme", {"tiklon://other/index.html"}, V::Refuse},
        {"a script moving the page away", {"https://example.com/"}, V::Refuse},
        {"a script with a click behind it", {"https://example.com/", false, false, true}, V::Refuse},
        {"a clicked link", {"https://example.com/page", false, true, true}, V::OpenInBrowser},
        {"a clicked plain http link", {"HTTP://example.com/", false, true, true}, V::OpenInBrowser},
        {"a link clicked by a script", {"https://example.com/", false, true, false}, V::Refuse},
        {"a dropped address", {"https://example.com/", false, false, true}, V::Refuse},
        {"a dropped file", {"file:///home/user/label.png", false, false, true}, V::Refuse},
        {"a clicked file link", {"file:///etc/passwd", false, true, true}, V::Refuse},
        {"another scheme", {"mailto:someone@example.com", false, true, true}, V::Refuse},
        {"about:blank, which loads at the top level unwatched", {"about:blank"}, V::Refuse},
        {"an inline frame", {"about:srcdoc"}, V::Allow},
        {"a data frame", {"data:text/html,<p>x</p>"}, V::Allow},
        {"a blob", {"blob:tiklon://localhost/1234"}, V::Allow},
        {"about:config", {"about:config"}, V::Refuse},
        {"a new window of a web page, asked for", {"https://example.com/", true, true, true}, V::OpenInBrowser},
        {"a new window opened by a script", {"https://example.com/", true, false, false}, V::Refuse},
        {"a new window of our own", {"tiklon://localhost/index.html", true, true, true}, V::Refuse},
        {"a new data window", {"data:text/html,x", true, true, true}, V::Refuse},
    };
    for (const auto& c : cases) EXPECT_EQ(decide_navigation(kOrigin, c.request), c.verdict) << c.what;
}

TEST(NavigationPolicy, TheTopLevelShowsOurPagesAlone) {
    for (const char* uri : {"tiklon://localhost/index.html", "tiklon://localhost/", "tiklon://localhost"}) {
        EXPECT_TRUE(top_level_may_show(kOrigin, uri)) << uri;
    }
    for (const char* uri : {"about:blank", "data:text/html,x", "blob:tiklon://localhost/1", "https://example.com/",
                            "tiklon://localhost.example.com/", "tiklon://localhostx", "file:///index.html", ""}) {
        EXPECT_FALSE(top_level_may_show(kOrigin, uri)) << uri;
    }
}

}  // namespace
}  // namespace fw
