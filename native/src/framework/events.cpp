/*
 * Keeps page and native event listeners in two maps behind one mutex and works out which of them
 * an event reaches. Page handlers are not run here: page_listeners returns deliveries, and
 * event_script turns one delivery into script text for that page's bridge. Native listeners are
 * plain callables that emit_native runs itself. A view's listeners stay until unlisten_page or
 * forget_view removes them, so forget_view has to be called when the page goes away.
 */
#include "framework/events.h"

#include "framework/json_writer.h"

namespace fw {

bool valid_event_name(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool fine = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '/' || c == ':' || c == '_';
        if (!fine) return false;
    }
    return true;
}

std::uint64_t EventHub::listen_page(std::uint64_t view, std::uint64_t page, std::string window, std::string event,
                                    std::optional<std::string> target, std::int64_t handler) {
    std::lock_guard lock(mutex_);
    // One counter serves both maps, so a page listener and a native one never share an id, and a
    // removed id is not handed out again.
    const auto id = next_id_++;
    pages_.emplace(id, PageListener{view, page, std::move(window), std::move(event), std::move(target), handler});
    return id;
}

bool EventHub::unlisten_page(std::uint64_t view, std::uint64_t id) {
    std::lock_guard lock(mutex_);
    auto it = pages_.find(id);
    // The view must match as well, so one view cannot remove another's listener by its id.
    if (it == pages_.end() || it->second.view != view) return false;
    pages_.erase(it);
    return true;
}

void EventHub::forget_view(std::uint64_t view) {
    std::lock_guard lock(mutex_);
    std::erase_if(pages_, [view](const auto& entry) { return entry.second.view == view; });
}

std::uint64_t EventHub::listen_native(std::string event, NativeListener listener) {
    std::lock_guard lock(mutex_);
    const auto id = next_id_++;
    natives_.emplace(id, Native{std::move(event), std::move(listener)});
    return id;
}

void EventHub::unlisten_native(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    natives_.erase(id);
}

std::vector<PageDelivery> EventHub::page_listeners(std::string_view event,
                                                   std::optional<std::string_view> window) const {
    std::lock_guard lock(mutex_);
    std::vector<PageDelivery> out;
    for (const auto& [id, l] : pages_) {
        if (l.event != event) continue;
        // A listener without a target passes; one with target "main" is skipped for window "about"
        // but kept when no window is given.
        if (window && l.target && *l.target != *window) continue;
        out.push_back({l.view, l.page, l.handler, id});
    }
    return out;
}

bool EventHub::window_listens(std::string_view window, std::string_view event) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, l] : pages_) {
        // Stricter than page_listeners: a listener in window "about" with target "main" does not
        // count for "main".
        if (l.event == event && l.window == window && (!l.target || *l.target == window)) return true;
    }
    return false;
}

void EventHub::emit_native(std::string_view event, const Json& payload) const {
    std::vector<NativeListener> listeners;
    {
        std::lock_guard lock(mutex_);
        // The callables are copied, so one that is removed after this block still runs for the
        // current event.
        for (const auto& [id, n] : natives_) {
            if (n.event == event) listeners.push_back(n.listener);
        }
    }
    // Called without the lock, so a listener may listen or emit in turn.
    for (const auto& l : listeners) l(payload);
}

std::string event_script(std::string_view event, const PageDelivery& delivery, std::string_view payload_json) {
    std::string script = "(function(b){if(b&&b.onEvent)b.onEvent({event:";
    script += json_string_literal(event);
    script += ",id:" + std::to_string(delivery.id);
    script += ",handler:" + std::to_string(delivery.handler);
    script += ",payload:";
    // Inserted as a bare JavaScript expression, so the caller must pass complete JSON text; an
    // empty string would make the script a syntax error.
    script += payload_json;
    script += "});})(window.__TIKLON_BRIDGE__);";
    return script;
}

}  // namespace fw
