#include "web_view_policy.hpp"

#include "../page_request.hpp"
#include "page_scheme.hpp"

#include <veltrine/app/app_configuration.hpp>

namespace veltrine::shell::gtk {
namespace {

bool on_page_origin(const char* uri) {
    return uri != nullptr && route_page_request(uri).kind != PageRoute::Kind::wrong_host;
}

gboolean on_decide_policy(WebKitWebView* /*web_view*/, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer /*data*/) {
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(navigation);
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        if (on_page_origin(webkit_uri_request_get_uri(request))) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        // Anything the view cannot show would become a download.
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (webkit_response_policy_decision_is_mime_type_supported(response)) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }
    }
    return FALSE;
}

GtkWidget* on_create(WebKitWebView* /*web_view*/, WebKitNavigationAction* /*action*/,
                     gpointer /*data*/) {
    return nullptr; // the page opens no windows
}

gboolean on_context_menu(WebKitWebView* /*web_view*/, WebKitContextMenu* menu,
                         WebKitHitTestResult* /*hit*/, gpointer /*data*/) {
    // Keep editing items (copy, paste) and drop the browser's own: reload,
    // back, inspect and opening links or images elsewhere.
    GList* items = webkit_context_menu_get_items(menu);
    for (GList* node = items; node != nullptr;) {
        auto* item = static_cast<WebKitContextMenuItem*>(node->data);
        node = node->next;
        switch (webkit_context_menu_item_get_stock_action(item)) {
        case WEBKIT_CONTEXT_MENU_ACTION_COPY:
        case WEBKIT_CONTEXT_MENU_ACTION_CUT:
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
        case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
        case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
        case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
        case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
        case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
        case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
            break;
        default:
            webkit_context_menu_remove(menu, item);
        }
    }
    return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

} // namespace

WebKitWebView* create_page_view(GtkShell& /*shell*/, const std::vector<std::string>& page_scripts) {
    auto* web_view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    WebKitSettings* settings = webkit_web_view_get_settings(web_view);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);

    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(web_view);
    for (const auto& source : page_scripts) {
        WebKitUserScript* script =
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }

    g_signal_connect(web_view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(web_view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(web_view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
    return web_view;
}

void load_page(WebKitWebView* web_view, const std::string& page) {
    const std::string uri = std::string(app::page_origin) + "/" + page;
    webkit_web_view_load_uri(web_view, uri.c_str());
}

} // namespace veltrine::shell::gtk
