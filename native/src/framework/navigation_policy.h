// Where a window's page may go. The windows show the application's own pages and nothing else:
// a link or a script that would take a page elsewhere is refused, and a web link the user
// clicks opens in the desktop's browser instead.
#pragma once

#include <string_view>

namespace fw {

enum class NavigationVerdict {
    Allow,          // the frame loads it
    OpenInBrowser,  // refused here, handed to the desktop's web browser
    Refuse,
};

struct NavigationRequest {
    std::string_view uri;
    bool new_window = false;    // a new window asked for (target="_blank", window.open)
    bool link_clicked = false;  // the navigation of a clicked link
    bool user_gesture = false;  // the user's own click or key, not a script on its own
};

// For a navigation of any frame of a page served from `origin` ("scheme://host"):
// - the origin's own pages load (new windows never open);
// - an http or https link the user clicked, or a new window the user asked for, goes to the
//   browser;
// - about:srcdoc, data: and blob: documents load in frames (they hold what the page itself
//   made; a top-level one is refused by top_level_may_show);
// - everything else is refused: other sites, files (a file or address dropped on the window
//   navigates as no click does), other schemes.
NavigationVerdict decide_navigation(std::string_view origin, const NavigationRequest& request);

// Whether a window's top-level page may be `uri`: only the origin's own pages.
bool top_level_may_show(std::string_view origin, std::string_view uri);

}  // namespace fw
