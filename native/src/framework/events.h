// Event listeners of the pages and of the native side; emitting reaches them from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/json.h"

namespace fw {

// The window notifications the pages listen to.
inline constexpr std::string_view kResizedEvent = "tiklon://resized";
inline constexpr std::string_view kCloseRequestedEvent = "tiklon://close-requested";
// A window's page has drawn since it loaded, its opening transitions run (on the screen, or off it
// before the window is first shown); the payload names the window: {"label": ...}. Native
// listeners hear it too.
inline constexpr std::string_view kDrawnEvent = "tiklon://drawn";
// A window asked to show is on the screen with its frame drawn (at once if it already was); the
// payload names the window: {"label": ...}. Native listeners hear it too.
inline constexpr std::string_view kShownEvent = "tiklon://shown";

// One page-side handler that an emit reaches. `page` is the view's page generation at listen time.
struct PageDelivery {
    std::uint64_t view = 0;
    std::uint64_t page = 0;
    std::int64_t handler = 0;
    std::uint64_t id = 0;
};

// Letters, digits, "-", "/", ":" and "_" only.
bool valid_event_name(std::string_view name);

class EventHub {
public:
    using NativeListener = std::function<void(const Json& payload)>;

    // `window` is the label of the listening view's window; `target` narrows the listener to the
    // events of one window (it still hears those for every window).
    std::uint64_t listen_page(std::uint64_t view, std::uint64_t page, std::string window, std::string event,
                              std::optional<std::string> target, std::int64_t handler);
    bool unlisten_page(std::uint64_t view, std::uint64_t id);
    // The view's page went away (reload, navigation, closed view): its listeners go too.
    void forget_view(std::uint64_t view);

    std::uint64_t listen_native(std::string event, NativeListener listener);
    void unlisten_native(std::uint64_t id);

    // Page handlers of `event`; with `window`, only those that hear that window's events.
    std::vector<PageDelivery> page_listeners(std::string_view event, std::optional<std::string_view> window) const;
    // Whether the page of `window` itself listens to `event` for its own window.
    bool window_listens(std::string_view window, std::string_view event) const;
    // Calls the native listeners of `event` on this thread.
    void emit_native(std::string_view event, const Json& payload) const;

private:
    struct PageListener {
        std::uint64_t view;
        std::uint64_t page;
        std::string window;
        std::string event;
        std::optional<std::string> target;
        std::int64_t handler;
    };
    struct Native {
        std::string event;
        NativeListener listener;
    };

    mutable std::mutex mutex_;
    std::uint64_t next_id_ = 1;
    std::map<std::uint64_t, PageListener> pages_;
    std::map<std::uint64_t, Native> natives_;
};

// The script that hands one event to the page's bridge object.
std::string event_script(std::string_view event, const PageDelivery& delivery, std::string_view payload_json);

}  // namespace fw
