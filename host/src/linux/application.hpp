#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app_options.hpp"
#include "bridge.hpp"
#include "embedded_pack.hpp"

namespace zarvok::gtk {

class GtkPlatform;

inline constexpr const char* kAppScheme = "app";
inline constexpr const char* kAppOrigin = "app://localhost";

// Everything the running application owns. Lives on the main thread for the whole run.
struct Application {
  AppOptions options;
  std::string startUrl;       // what the main window loads
  std::string editorOrigin;   // the only origin that may use the bridge
  std::string bridgeKey;      // proves a request comes from the editor's top frame (page_bridge_script.hpp)
  std::optional<EmbeddedPack> pack;

  WebKitWebContext* context = nullptr;
  GtkWidget* mainWindow = nullptr;
  WebKitWebView* mainView = nullptr;
  std::map<std::string, GtkWidget*> windows;  // label -> top-level window (the preview)

  // Files the editor page is sending in pieces, by the page's id for each (app_scheme.cpp).
  struct PieceWrite {
    std::string path;
    Bridge::StreamedWrite write;
  };
  std::map<std::string, PieceWrite> pieceWrites;

  // Closing the main window first asks the editor, which may hold unsaved work (application.cpp).
  bool closeRequested = false;     // the author asked to close; the page is deciding
  bool mainWindowMayClose = false;  // the page agreed (or cannot be asked): close without asking again
  bool closeAnswerPending = false;  // the page has not answered the question yet
  guint closeAnswerTimeout = 0;     // asks natively when the page does not answer in time
  GtkWidget* closeQuestion = nullptr;  // the native question, while it is shown

  std::unique_ptr<GtkPlatform> platform;
  std::unique_ptr<Bridge> bridge;

  // The bridge answers the main view only, and only while it shows the editor.
  bool bridgeServes(WebKitWebView* view) const;
};

// Wiring, one concern per file.
void registerAppScheme(Application& app);                         // app_scheme.cpp
void installBridge(Application& app, WebKitUserContentManager*);  // bridge_messages.cpp
void connectPageHandlers(Application& app, WebKitWebView* view);  // page_handlers.cpp
WebKitWebView* createWebView(Application& app, WebKitUserContentManager* content, WebKitWebView* related);  // web_views.cpp
GtkWidget* createPreviewWindow(Application& app, const WindowSpec& spec);                                 // web_views.cpp
void openExternally(Application& app, const std::string& url, std::function<void(Status)> done);         // gtk_platform.cpp
void showMessageBox(Application& app, const std::string& message, const std::string& title,
                    std::function<void()> closed);                                                      // gtk_platform.cpp

}  // namespace zarvok::gtk
