#include "application.hpp"

#include <glib-unix.h>
#include <signal.h>

#include <cstdio>
#include <thread>

#include "desktop_app.hpp"
#include "gtk_platform.hpp"
#include "page_bridge_script.hpp"
#include "window_rules.hpp"
#include "zarvok/native/startup_trace_gtk.hpp"

extern "C" const char zarvok_editor_pack[];
extern "C" const char zarvok_editor_pack_end[];

namespace zarvok {
namespace gtk {
namespace {

std::string userFolder(const char* base) { return std::string(base) + "/project-zarvok"; }

std::vector<std::filesystem::path> allowedFolders() {
  std::vector<std::filesystem::path> folders{g_get_home_dir(), g_get_tmp_dir()};
  for (const auto directory : {G_USER_DIRECTORY_DESKTOP, G_USER_DIRECTORY_DOCUMENTS, G_USER_DIRECTORY_DOWNLOAD}) {
    if (const char* path = g_get_user_special_dir(directory)) folders.emplace_back(path);
  }
  return folders;
}

GdkPixbuf* embeddedIcon(const Application& app, const char* path) {
  const auto* file = app.pack ? app.pack->find(path) : nullptr;
  if (!file) return nullptr;
  auto bytes = app.pack->inflate(*file);
  if (!bytes) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GdkPixbuf* icon = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes->data()), bytes->size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    icon = gdk_pixbuf_loader_get_pixbuf(loader);
    if (icon) g_object_ref(icon);
  }
  g_object_unref(loader);
  return icon;
}

void setWindowIcons(const Application& app) {
  GList* icons = nullptr;
  for (const char* path : {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png"}) {
    if (GdkPixbuf* icon = embeddedIcon(app, path)) icons = g_list_append(icons, icon);
  }
  if (icons) gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, kProductName);
  webkit_application_info_set_version(info, 0, 8, 5);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // A session drives the editor's own window rather than opening one of its own.
  g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) {
                     return static_cast<Application*>(d)->mainView;
                   }),
                   data);
}

WebKitWebContext* createContext(const Application& app) {
  const auto data = userFolder(g_get_user_data_dir());
  const auto cache = userFolder(g_get_user_cache_dir());
  // Fixed folders, so local storage and IndexedDB survive restarts.
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  if (app.options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
  }
  return context;
}

// The editor answers "wait" while it asks the author about unsaved work, and then posts to
// kMayCloseHandler once the window may close; anything else (the hub, a page without the hook, a
// page that cannot answer) lets the window close at once.
constexpr const char* kAskToClose =
    "typeof window.zarvokRequestClose === 'function' ? window.zarvokRequestClose() : 'close'";
constexpr const char* kMayCloseHandler = "zarvokMainWindowMayClose";

void dropCloseQuestion(Application& app);

void closeMainWindow(Application& app) {
  app.mainWindowMayClose = true;
  dropCloseQuestion(app);
  if (app.closeAnswerTimeout) {
    g_source_remove(app.closeAnswerTimeout);
    app.closeAnswerTimeout = 0;
  }
  gtk_widget_destroy(app.mainWindow);
}

// A page that does not answer (busy in a long script, hung) may still hold unsaved work, so the
// window neither closes silently nor stays stuck: after this long the author is asked natively,
// with Cancel as the default. Waiting for the author inside the page's own question has no limit.
constexpr guint kCloseAnswerSeconds = 3;

void dropCloseQuestion(Application& app) {
  if (app.closeQuestion) gtk_widget_destroy(app.closeQuestion);
  app.closeQuestion = nullptr;
}

void onCloseQuestionAnswered(GtkDialog* dialog, gint response, gpointer data) {
  auto& app = *static_cast<Application*>(data);
  if (app.closeQuestion != GTK_WIDGET(dialog)) return;
  dropCloseQuestion(app);
  if (response == GTK_RESPONSE_ACCEPT) {
    closeMainWindow(app);
  } else {
    // A late answer from the page does not close the window the author chose to keep.
    app.closeRequested = false;
  }
}

void askCloseNatively(Application& app) {
  if (app.closeQuestion) {
    gtk_window_present(GTK_WINDOW(app.closeQuestion));
    return;
  }
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(app.mainWindow), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE,
                                             "Close without saving?");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                           "The editor is not responding, so it cannot save or ask about unsaved work. "
                                           "Closing now loses any changes made since the last save.");
  gtk_window_set_title(GTK_WINDOW(dialog), "Close Without Saving?");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "Close _Without Saving", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  g_signal_connect(dialog, "response", G_CALLBACK(onCloseQuestionAnswered), &app);
  app.closeQuestion = dialog;
  gtk_widget_show_all(dialog);
}

gboolean onCloseAnswerLate(gpointer data) {
  auto& app = *static_cast<Application*>(data);
  app.closeAnswerTimeout = 0;
  if (app.closeAnswerPending && app.closeRequested && !app.mainWindowMayClose) askCloseNatively(app);
  return G_SOURCE_REMOVE;
}

void onCloseAnswer(GObject* view, GAsyncResult* result, gpointer data) {
  auto& app = *static_cast<Application*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  bool wait = false;
  if (value) {
    if (jsc_value_is_string(value)) {
      char* answer = jsc_value_to_string(value);
      wait = g_strcmp0(answer, "wait") == 0;
      g_free(answer);
    }
    g_object_unref(value);
  }
  if (error) g_error_free(error);
  app.closeAnswerPending = false;
  if (app.closeAnswerTimeout) {
    g_source_remove(app.closeAnswerTimeout);
    app.closeAnswerTimeout = 0;
  }
  // The page answered after all: it knows what is unsaved, so its answer replaces the native question.
  dropCloseQuestion(app);
  if (!wait && app.closeRequested && !app.mainWindowMayClose) closeMainWindow(app);
}

gboolean onMainWindowDelete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& app = *static_cast<Application*>(data);
  if (app.mainWindowMayClose) return FALSE;
  app.closeRequested = true;
  if (app.closeQuestion) {
    gtk_window_present(GTK_WINDOW(app.closeQuestion));
    return TRUE;
  }
  if (!app.closeAnswerTimeout) app.closeAnswerTimeout = g_timeout_add_seconds(kCloseAnswerSeconds, onCloseAnswerLate, &app);
  // One question at a time: a page still busy with the last one is not asked again.
  if (!app.closeAnswerPending) {
    app.closeAnswerPending = true;
    webkit_web_view_evaluate_javascript(app.mainView, kAskToClose, -1, nullptr, nullptr, nullptr, onCloseAnswer, &app);
  }
  return TRUE;
}

void onMayClose(WebKitUserContentManager*, JSCValue*, gpointer data) {
  auto& app = *static_cast<Application*>(data);
  // Only an answer to the author's own request closes the window.
  if (app.closeRequested && !app.mainWindowMayClose) closeMainWindow(app);
}

}  // namespace

bool Application::bridgeServes(WebKitWebView* view) const {
  if (view != mainView) return false;
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri) return false;
  const std::string_view current(uri);
  return current.substr(0, editorOrigin.size()) == editorOrigin &&
         (current.size() == editorOrigin.size() || current[editorOrigin.size()] == '/');
}

}  // namespace gtk

int runDesktopApp(int& argc, char**& argv, const AppOptions& options) {
  using namespace gtk;
  // Lives for the whole run: the first load reports to it long after set-up.
  static std::optional<trace::StartupTrace> startup;
  if (options.traceStartup) startup.emplace();
  const auto mark = [](const char* name) {
    if (startup) startup->mark(name);
  };
  mark("main");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "zarvok: cannot open a display; the desktop editor needs one (try `make serve` for a browser)\n");
    return 1;
  }
  g_set_prgname(kBundleIdentifier);
  g_set_application_name(kProductName);
  mark("gtk-init");

  Application app;
  app.options = options;
  if (options.devServerUrl) {
    app.startUrl = *options.devServerUrl;
    app.editorOrigin = originOf(*options.devServerUrl).value_or("");
  } else {
    app.startUrl = std::string(kAppOrigin) + "/index.html";
    app.editorOrigin = kAppOrigin;
    app.pack = EmbeddedPack::open(std::string_view(zarvok_editor_pack, zarvok_editor_pack_end - zarvok_editor_pack));
    if (!app.pack) {
      std::fprintf(stderr, "zarvok: the embedded editor files are damaged\n");
      return 1;
    }
    mark("pack-open");
    if (startup) {
      app.pack->observeInflates([](const EmbeddedPack::File& file, double ms) {
        char name[320];
        std::snprintf(name, sizeof name, "served %.200s (inflated in %.2f ms)", file.path.c_str(), ms);
        startup->mark(name);
      });
    }
  }

  app.bridgeKey = newBridgeKey();
  app.platform = std::make_unique<GtkPlatform>(app);
  BridgeConfig config;
  config.allowedFolders = allowedFolders();
  config.tempDir = g_get_tmp_dir();
  // Without a configured documents folder, a plain ~/Documents is still where an author looks for projects.
  const std::filesystem::path homeDocuments = std::filesystem::path(g_get_home_dir()) / "Documents";
  std::error_code noDocuments;
  if (const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) config.documentsDir = documents;
  else if (std::filesystem::is_directory(homeDocuments, noDocuments)) config.documentsDir = homeDocuments;
  else config.documentsDir = g_get_home_dir();
  config.workerThreads = std::max(2u, std::thread::hardware_concurrency());
  config.log = [](std::string_view message) { std::fprintf(stderr, "zarvok: %.*s\n", int(message.size()), message.data()); };
  app.bridge = std::make_unique<Bridge>(*app.platform, std::move(config));
  mark("bridge-ready");

  app.context = createContext(app);
  mark("web-context");
  registerAppScheme(app);
  mark("app-scheme-registered");
  if (options.automation) {
    g_signal_connect(app.context, "automation-started", G_CALLBACK(onAutomationStarted), &app);
  }

  setWindowIcons(app);
  mark("window-icons");
  app.mainWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(app.mainWindow), kProductName);
  gtk_window_set_default_size(GTK_WINDOW(app.mainWindow), 800, 600);
  g_signal_connect(app.mainWindow, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(app.mainWindow, "delete-event", G_CALLBACK(onMainWindowDelete), &app);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  installBridge(app, content);
  mark("bridge-script-injected");
  webkit_user_content_manager_register_script_message_handler(content, kMayCloseHandler);
  g_signal_connect(content, (std::string("script-message-received::") + kMayCloseHandler).c_str(), G_CALLBACK(onMayClose), &app);
  app.mainView = createWebView(app, content, nullptr);
  g_object_unref(content);
  connectPageHandlers(app, app.mainView);
  mark("web-view-created");
  if (startup) trace::followFirstLoad(app.mainView, &*startup);
  gtk_container_add(GTK_CONTAINER(app.mainWindow), GTK_WIDGET(app.mainView));
  webkit_web_view_load_uri(app.mainView, app.startUrl.c_str());
  gtk_widget_show_all(app.mainWindow);
  gtk_widget_grab_focus(GTK_WIDGET(app.mainView));
  mark("window-shown");

  // Asked to end (a terminal's Ctrl+C, a session logout): leave the loop as if the window closed.
  for (const int signal : {SIGINT, SIGTERM}) {
    g_unix_signal_add(signal, [](gpointer) -> gboolean {
      gtk_main_quit();
      return G_SOURCE_REMOVE;
    }, nullptr);
  }
  gtk_main();

  // The main window is gone: close what remains before the bridge (and any preview server) ends.
  for (auto it = app.windows.begin(); it != app.windows.end();) gtk_widget_destroy((it++)->second);
  app.bridge.reset();
  g_object_unref(app.context);
  return 0;
}

}  // namespace zarvok
