// What keeps a window on the application's own pages: the navigation policy of its view, the
// top-level guard, and a context menu without the browser's navigation entries.
#include "framework/gtk/host.h"
#include "framework/navigation_policy.h"

namespace fw::gtk {
namespace {

void open_in_browser(const char* uri) {
    // The desktop's handler of the address; a failure to start it leaves nothing to do.
    g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, nullptr, nullptr);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // what our pages answer
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    NavigationRequest request;
    request.uri = uri ? uri : "";
    request.new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    request.link_clicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    request.user_gesture = webkit_navigation_action_is_user_gesture(action);
    switch (decide_navigation(kOrigin, request)) {
        case NavigationVerdict::Allow: webkit_policy_decision_use(decision); break;
        case NavigationVerdict::OpenInBrowser:
            open_in_browser(uri);
            webkit_policy_decision_ignore(decision);
            break;
        case NavigationVerdict::Refuse: webkit_policy_decision_ignore(decision); break;
    }
    return TRUE;
}

// The policy cannot tell a frame from the top level; this can: the window's own page never
// becomes anything but one of ours (a data: or about:blank document included).
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_REDIRECTED) return;
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri || !top_level_may_show(kOrigin, uri)) webkit_web_view_stop_loading(view);
}

// Entries that edit or copy what is under the pointer; the others (back, forward, reload, open
// in a new window, download, inspect) would take the page away or drop the user's work.
bool edits(WebKitContextMenuAction action) {
    switch (action) {
        case WEBKIT_CONTEXT_MENU_ACTION_COPY:
        case WEBKIT_CONTEXT_MENU_ACTION_CUT:
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
        case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
        case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
        case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
        case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
        case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
        case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
        case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
        case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
        case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
        case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
            return true;
        default:
            return false;
    }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    bool kept_any = false;
    WebKitContextMenuItem* last_kept = nullptr;
    for (GList* i = items; i; i = i->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(i->data);
        const bool separator = webkit_context_menu_item_is_separator(item);
        // A separator stays only between two kept entries.
        const bool keep = separator ? last_kept && !webkit_context_menu_item_is_separator(last_kept)
                                    : edits(webkit_context_menu_item_get_stock_action(item));
        if (keep) {
            last_kept = item;
            kept_any = kept_any || !separator;
        } else {
            webkit_context_menu_remove(menu, item);
        }
    }
    g_list_free(items);
    if (last_kept && webkit_context_menu_item_is_separator(last_kept)) webkit_context_menu_remove(menu, last_kept);
    return kept_any ? FALSE : TRUE;  // TRUE: no menu at all
}

}  // namespace

void guard_view(WindowEntry& entry) {
    g_signal_connect(entry.view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(entry.view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(entry.view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
    // Without drag and drop the view takes no drops at all; with it the page gets them, and a
    // drop it does not take navigates nowhere (the policy above).
    if (!entry.config.drag_drop_enabled) gtk_drag_dest_unset(GTK_WIDGET(entry.view));
}

}  // namespace fw::gtk
