// How pages in the host's windows open links, new windows and alerts.
#include "application.hpp"
#include "desktop_app.hpp"
#include "link_policy.hpp"

namespace zarvok::gtk {
namespace {

LinkActivation activationOf(WebKitNavigationAction* action, const char* uri, bool newWindow) {
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  LinkActivation activation;
  activation.url = uri ? uri : "";
  activation.newWindow = newWindow;
  activation.mouseButton = webkit_navigation_action_get_mouse_button(action);
  activation.ctrl = modifiers & GDK_CONTROL_MASK;
  activation.shift = modifiers & GDK_SHIFT_MASK;
  activation.alt = modifiers & GDK_MOD1_MASK;
  activation.meta = modifiers & (GDK_META_MASK | GDK_SUPER_MASK);
  return activation;
}

const char* requestUri(WebKitNavigationAction* action) {
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

// Pop-ups of the editor share its content manager, and with it the bridge: they may only show the
// editor's own pages, which could reach the bridge through window.opener anyway.
constexpr const char* kConfinedKey = "zarvok-confined-to-editor";

bool isConfined(WebKitWebView* view) { return g_object_get_data(G_OBJECT(view), kConfinedKey) != nullptr; }

bool showsEditor(const Application& app, std::string_view uri) {
  if (uri == "about:blank") return true;
  const std::string_view origin(app.editorOrigin);
  return uri.substr(0, origin.size()) == origin && (uri.size() == origin.size() || uri[origin.size()] == '/');
}

gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto& app = *static_cast<Application*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  if (!newWindow && isConfined(view)) {
    const char* target = requestUri(action);
    if (!showsEditor(app, target ? target : "")) {
      webkit_policy_decision_ignore(decision);
      if (target && isExternalScheme(target)) openExternally(app, target, [](Status) {});
      return TRUE;
    }
  }
  // Ctrl or Shift on a form submission or a script navigation is no link click.
  if (!newWindow && webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
    return FALSE;
  }
  const char* uri = requestUri(action);
  if (decideLink(activationOf(action, uri, newWindow)) != LinkDecision::OpenExternally) return FALSE;
  webkit_policy_decision_ignore(decision);
  openExternally(app, uri, [](Status) {});
  return TRUE;
}

void onPopupReadyToShow(WebKitWebView* view, gpointer) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_object_bind_property(view, "title", window, "title", G_BINDING_SYNC_CREATE);
  gtk_widget_show_all(window);
}

// Window requests that were not links handed to the system (window.open, Alt-clicks, file: links)
// get their window, as in a browser; the editor's only for its own pages.
GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  auto& app = *static_cast<Application*>(data);
  const char* uri = requestUri(action);
  if (decideLink(activationOf(action, uri, true)) == LinkDecision::OpenExternally) {
    openExternally(app, uri, [](Status) {});
    return nullptr;
  }
  const bool confined = view == app.mainView || isConfined(view);
  if (confined && !showsEditor(app, uri ? uri : "")) return nullptr;
  // A related view shares the opener's web process and content manager (whatever is passed here).
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitWebView* popup = createWebView(app, content, view);
  g_object_unref(content);
  if (confined) g_object_set_data(G_OBJECT(popup), kConfinedKey, GINT_TO_POINTER(1));
  connectPageHandlers(app, popup);
  g_signal_connect(popup, "ready-to-show", G_CALLBACK(onPopupReadyToShow), nullptr);
  return GTK_WIDGET(popup);
}

// A page calling window.close() closes the window around it (never the editor's own).
void onClose(WebKitWebView* view, gpointer data) {
  auto& app = *static_cast<Application*>(data);
  if (view == app.mainView) return;
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (GTK_IS_WINDOW(window)) gtk_widget_destroy(window);
}

gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_ALERT) return FALSE;
  webkit_script_dialog_ref(dialog);
  showMessageBox(*static_cast<Application*>(data), webkit_script_dialog_get_message(dialog), kProductName, [dialog] {
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  });
  return TRUE;
}

}  // namespace

void connectPageHandlers(Application& app, WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), &app);
  g_signal_connect(view, "create", G_CALLBACK(onCreate), &app);
  g_signal_connect(view, "close", G_CALLBACK(onClose), &app);
  g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), &app);
}

}  // namespace zarvok::gtk
