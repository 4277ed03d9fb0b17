// The Linux player shell: GTK 3 and WebKitGTK around the shared start-up.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <nlohmann/json.hpp>

#include "shell_startup.hpp"
#include "zarvok/native/startup_trace_gtk.hpp"

namespace {

using zarvok::shell::WindowRequest;

// What the game's Application object asks of the program around it.
constexpr const char* kHostScript = R"JS(
(() => {
  const post = (command, args) =>
    window.webkit.messageHandlers.zarvokShell.postMessage({ command, args: args || {} });
  Object.defineProperty(window, 'zarvokHost', {
    value: Object.freeze({ platform: 'linux', shell: true, invoke: post }),
    enumerable: false,
  });
})();
)JS";

// The Linux platform layer. main sets automation and traceStartup from the command line, runWindow
// fills window, view and gameOrigin, and the two signal handlers read them through the shell
// pointer passed as user data.
struct LinuxShell final : zarvok::shell::ShellPlatform {
  bool automation = false;
  bool traceStartup = false;
  // Lets showAlert and runWindow share one gtk_init_check, whichever of them runs first.
  bool gtkReady = false;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::string gameOrigin;

  std::optional<std::filesystem::path> executablePath() override {
    std::error_code error;
    // The link names the running executable.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) return std::nullopt;
    return path;
  }

  void showAlert(const std::string& message) override {
    if (!gtkReady && !gtk_init_check(nullptr, nullptr)) return;  // no display: the error stream has it
    gtkReady = true;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                               message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "Zarvok Player");
    // Blocks until the player presses OK, so the process does not end under the alert.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  }

  // Both folders come from GLib, which follows the XDG base directory variables.
  std::filesystem::path userDataFolder() override { return g_get_user_data_dir(); }
  std::filesystem::path userCacheFolder() override { return g_get_user_cache_dir(); }

  int runWindow(const WindowRequest& request) override;
};

// Answers each message sent through zarvokHost.invoke. Every branch replies, either with null or
// with an error text, before returning TRUE, so no call is left without an answer.
gboolean onHostMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto& shell = *static_cast<LinuxShell*>(data);
  // Only the game's own page, not a page it navigated to, commands the window.
  const char* uri = webkit_web_view_get_uri(shell.view);
  if (!uri || std::strncmp(uri, shell.gameOrigin.c_str(), shell.gameOrigin.size()) != 0) {
    webkit_script_message_reply_return_error_message(reply, "not the game's page");
    return TRUE;
  }
  // jsc_value_to_json may give null for a value JSON cannot hold; the empty string then fails to
  // parse, and the discarded result is not an object, so the request counts as malformed.
  gchar* text = jsc_value_to_json(value, 0);
  const auto message = nlohmann::json::parse(text ? text : "", nullptr, false);
  g_free(text);
  // Both fields must be present, with args an object even for a command that needs none; the host
  // script sends {} when it is given nothing.
  if (!message.is_object() || !message.contains("command") || !message["command"].is_string() ||
      !message.contains("args") || !message["args"].is_object()) {
    webkit_script_message_reply_return_error_message(reply, "malformed request");
    return TRUE;
  }
  const auto& command = message["command"].get_ref<const std::string&>();
  const auto& args = message["args"];
  if (command == "app.exit") {
    // Replies first, then destroys the window, whose destroy handler ends gtk_main and takes the
    // web view with it.
    webkit_script_message_reply_return_value(reply, jsc_value_new_null(jsc_value_get_context(value)));
    gtk_widget_destroy(shell.window);
    return TRUE;
  }
  // A missing or non-boolean fullscreen falls through to "command not allowed".
  if (command == "window.setFullscreen" && args.contains("fullscreen") && args["fullscreen"].is_boolean()) {
    if (args["fullscreen"].get<bool>()) gtk_window_fullscreen(GTK_WINDOW(shell.window));
    else gtk_window_unfullscreen(GTK_WINDOW(shell.window));
    webkit_script_message_reply_return_value(reply, jsc_value_new_null(jsc_value_get_context(value)));
    return TRUE;
  }
  if (command == "opener.openUrl" && args.contains("url") && args["url"].is_string()) {
    const auto& url = args["url"].get_ref<const std::string&>();
    // Only these three schemes reach the desktop's opener; file: or any other scheme gets "URL not
    // allowed". The launch's own success is not checked, so the reply is null either way.
    if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || url.rfind("mailto:", 0) == 0) {
      g_app_info_launch_default_for_uri(url.c_str(), nullptr, nullptr);
      webkit_script_message_reply_return_value(reply, jsc_value_new_null(jsc_value_get_context(value)));
    } else {
      webkit_script_message_reply_return_error_message(reply, "URL not allowed");
    }
    return TRUE;
  }
  webkit_script_message_reply_return_error_message(reply, "command not allowed");
  return TRUE;
}

// Links that leave the game go to the user's browser; the game stays where it is.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  // Ordinary navigations and responses are left to WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  auto& shell = *static_cast<LinuxShell*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A new window aimed at the game's own origin, or at a scheme other than http or https, is
  // simply dropped.
  if (uri && (g_str_has_prefix(uri, "http://") || g_str_has_prefix(uri, "https://")) &&
      !g_str_has_prefix(uri, shell.gameOrigin.c_str())) {
    g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
  }
  // The view never opens a second window, whatever the target.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

int LinuxShell::runWindow(const WindowRequest& request) {
  // No display means no window. The message goes straight to std::cerr, and this status of 1 is
  // what runShell returns.
  if (!gtkReady && !gtk_init_check(nullptr, nullptr)) {
    std::cerr << "Couldn't open a window: no display available\n";
    return 1;
  }
  gtkReady = true;
  // Set before the first load so that onHostMessage and onDecidePolicy compare against it.
  gameOrigin = request.url;
  g_set_prgname(zarvok::shell::kShellName);

  // Both folders are this game's own, so local storage and caches of one game never mix with
  // another's.
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", request.dataFolder.c_str(), "base-cache-directory", request.cacheFolder.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  // Only with --automation: a WebDriver session may attach, and its create-web-view request is
  // answered with the one existing view, so the driver works on the game's page rather than on a
  // new one.
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) {
                                          return static_cast<LinuxShell*>(d)->view;
                                        }),
                                        data);
                     }),
                     this);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Patterns name no port; the message handler checks the page's whole origin.
  const std::string pattern = "http://127.0.0.1/*";
  // A null-terminated list, as webkit_user_script_new takes it; the script goes only into top
  // frames of matching pages.
  const char* allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(kHostScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // The name must match window.webkit.messageHandlers.zarvokShell in kHostScript and the signal's
  // detail below.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "zarvokShell", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::zarvokShell", G_CALLBACK(onHostMessage), this);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  // Any value of ZARVOK_CONSOLE, even an empty one, turns page console output on.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, std::getenv("ZARVOK_CONSOLE") != nullptr);
  // A game plays its music from the first scene on, as it would in a tab the player opened.
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  // is-controlled-by-automation follows the same flag as the context's automation permission.
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                      "settings", settings, "website-policies", policies,
                                      "is-controlled-by-automation", automation, nullptr));
  g_object_unref(policies);
  g_object_unref(settings);
  g_object_unref(content);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  // For the start-up benchmark: the game's first painted frame.
  static zarvok::trace::StartupTrace trace;
  if (traceStartup) zarvok::trace::followFirstLoad(view, &trace);

  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window, request.label.c_str());
  gtk_window_set_role(GTK_WINDOW(window), request.label.c_str());
  gtk_window_set_title(GTK_WINDOW(window), request.title.c_str());
  // lround rounds halves away from zero: a width of 1280.5 opens 1281 pixels wide.
  gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(std::lround(request.width)),
                              static_cast<int>(std::lround(request.height)));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // Destroying the window ends gtk_main, whether the player closed it, the page sent app.exit or
  // the view emitted close.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // A WebDriver session ending, or the page closing itself, closes the window with it.
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  webkit_web_view_load_uri(view, request.url.c_str());
  gtk_widget_show_all(window);
  // Blocks until the main loop quits.
  gtk_main();
  g_object_unref(context);
  // Zero whenever the window was opened and then closed.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  LinuxShell shell;
  // Started by the desktop with no arguments; only tests and benchmarks ask for these.
  for (int i = 1; i < argc; ++i) {
    // Arguments are matched exactly; any others are ignored.
    if (std::strcmp(argv[i], "--automation") == 0) shell.automation = true;
    if (std::strcmp(argv[i], "--trace-startup") == 0) shell.traceStartup = true;
  }
  // Errors go to std::cerr, the same stream LinuxShell writes its own window failure to.
  return zarvok::shell::runShell(shell, std::cerr);
}
