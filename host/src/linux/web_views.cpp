#include <cstdlib>

#include "application.hpp"

namespace zarvok::gtk {

WebKitWebView* createWebView(Application& app, WebKitUserContentManager* content, WebKitWebView* related) {
  static WebKitSettings* settings = [&app] {
    WebKitSettings* s = webkit_settings_new();
    // Inspecting the page is for developers running the editor from its dev server.
    webkit_settings_set_enable_developer_extras(s, app.options.devServerUrl.has_value());
    webkit_settings_set_enable_write_console_messages_to_stdout(s, std::getenv("ZARVOK_CONSOLE") != nullptr);
    webkit_settings_set_media_playback_requires_user_gesture(s, FALSE);
    return s;
  }();
  // Previews play music and voices at once, as the game would in a browser tab the player opened.
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  GObject* view = related
      ? static_cast<GObject*>(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager", content,
                                           "settings", settings, "website-policies", policies,
                                           "is-controlled-by-automation", app.options.automation, nullptr))
      : static_cast<GObject*>(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.context, "user-content-manager",
                                           content, "settings", settings, "website-policies", policies,
                                           "is-controlled-by-automation", app.options.automation, nullptr));
  g_object_unref(policies);
  return WEBKIT_WEB_VIEW(view);
}

GtkWidget* createPreviewWindow(Application& app, const WindowSpec& spec) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), spec.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), spec.width, spec.height);

  // No bridge here: the game is outside content and gets no host powers.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitWebView* view = createWebView(app, content, nullptr);
  g_object_unref(content);
  connectPageHandlers(app, view);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, spec.url.c_str());
  gtk_widget_show_all(window);
  return window;
}

}  // namespace zarvok::gtk
