// Events to the pages: to every listener, or to those of one window, on the UI thread.
#include "framework/gtk/host.h"

#include "framework/json_writer.h"
#include "framework/utf8.h"

namespace fw::gtk {

Result<void> Host::emit(std::string_view event, const Json& payload) {
    if (!valid_event_name(event)) return make_error("invalid event name: " + repair_utf8(event));
    events_.emit_native(event, payload);
    deliver(events_.page_listeners(event, std::nullopt), event, to_json_text(payload));
    return ok();
}

void Host::emit_to(std::string_view window, std::string_view event, const Json& payload) {
    events_.emit_native(event, payload);
    deliver(events_.page_listeners(event, window), event, to_json_text(payload));
}

// Each delivery becomes a job of its own. Its script is built here, on the calling thread, so the
// job needs none of the caller's arguments by the time it runs.
void Host::deliver(const std::vector<PageDelivery>& to, std::string_view event, const std::string& payload_json) {
    for (const auto& d : to) {
        post_to_ui([self = weak_from_this(), d, script = event_script(event, d, payload_json)] {
            // The job holds the host weakly and does nothing once the host is gone.
            auto host = self.lock();
            if (!host) return;
            for (const auto& w : host->windows_) {
                if (w->link->id() != d.view) continue;
                // The view may have moved to another page since the listeners were chosen; a
                // script meant for the earlier page is then dropped.
                if (w->link->shows(d.page)) {
                    webkit_web_view_evaluate_javascript(w->view, script.c_str(), static_cast<gssize>(script.size()),
                                                        nullptr, nullptr, nullptr, nullptr, nullptr);
                }
                return;
            }
        });
    }
}

}  // namespace fw::gtk
