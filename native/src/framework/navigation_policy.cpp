#include "framework/navigation_policy.h"

#include "framework/text.h"

namespace fw {
namespace {

bool is_web_link(std::string_view uri) {
    return starts_with_ignoring_ascii_case(uri, "http://") || starts_with_ignoring_ascii_case(uri, "https://");
}

// Documents made from the page's own content: inline frames, data and blobs. (A frame starts
// empty without asking; about:blank asked for is refused, since at the top level it is loaded
// without the load that the top-level guard watches.)
bool is_local_document(std::string_view uri) {
    return uri == "about:srcdoc" || starts_with_ignoring_ascii_case(uri, "data:") || starts_with_ignoring_ascii_case(uri, "blob:");
}

}  // namespace

bool top_level_may_show(std::string_view origin, std::string_view uri) {
    // The origin exactly, then the end of the authority: "tiklon://localhost.evil" is another.
    if (!uri.starts_with(origin)) return false;
    const std::string_view rest = uri.substr(origin.size());
    return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

NavigationVerdict decide_navigation(std::string_view origin, const NavigationRequest& request) {
    if (request.new_window) {
        return request.user_gesture && is_web_link(request.uri) ? NavigationVerdict::OpenInBrowser
                                                                : NavigationVerdict::Refuse;
    }
    if (top_level_may_show(origin, request.uri)) return NavigationVerdict::Allow;
    if (is_web_link(request.uri)) {
        return request.link_clicked && request.user_gesture ? NavigationVerdict::OpenInBrowser
                                                            : NavigationVerdict::Refuse;
    }
    if (is_local_document(request.uri)) return NavigationVerdict::Allow;
    return NavigationVerdict::Refuse;
}

}  // namespace fw
