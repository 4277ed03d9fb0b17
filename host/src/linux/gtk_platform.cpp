/*
 * Puts the host's toolkit operations on GTK and GIO: message boxes, file and save pickers, showing
 * a file in the file manager over D-Bus, opening URIs with the system's default handler, and
 * keeping track of labelled preview windows. Each asynchronous operation puts its completion
 * callback in a heap object, passes it as signal or GIO user data, and the completion handler
 * takes it back and frees it before or while calling it. Under automation the pickers return the
 * fixed answers from the options without showing anything, and message boxes close themselves
 * after a timeout. Preview windows live in app_.windows under their label, and each window's
 * destroy handler removes that entry again.
 */
#include "gtk_platform.hpp"

#include <gio/gio.h>

#include "window_rules.hpp"

namespace zarvok::gtk {
namespace {

// Under automation nobody is there to press OK: boxes close themselves after a while so that a
// page waiting on alert() carries on, while still showing up on screen for a test to see.
constexpr guint kAutomationMessageTimeoutMs = 3000;

// Lives on the heap from showMessageBox until onMessageResponse deletes it; timeout holds the GLib
// source id of the automation timer, or 0 while no timer is pending.
struct MessageBox {
  std::function<void()> closed;
  GtkWidget* dialog = nullptr;
  guint timeout = 0;
};

// Handles every response, including the DELETE_EVENT that the automation timer emits. It removes a
// pending timer first so that it cannot fire on the freed box, and destroys the dialog before the
// caller's callback runs.
void onMessageResponse(GtkDialog* dialog, int, gpointer data) {
  auto* box = static_cast<MessageBox*>(data);
  if (box->timeout) g_source_remove(box->timeout);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  // The callback is moved out before the box is deleted so that it can still run afterwards, as
  // the last step, with nothing of the box left to touch.
  auto closed = std::move(box->closed);
  delete box;
  if (closed) closed();
}

struct LaunchRequest {
  std::function<void(Status)> done;
};

// The unique_ptr frees the request on both the failure and success paths; done is called exactly
// once with the outcome.
void onLaunched(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<LaunchRequest> request(static_cast<LaunchRequest*>(data));
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
    request->done(Error::failed(std::string("cannot open: ") + error->message));
    g_error_free(error);
    return;
  }
  request->done(success());
}

struct RevealRequest {
  Application* app;
  std::filesystem::path path;
  std::function<void(Status)> done;
};

// A non-null reply means the file manager accepted ShowItems; any D-Bus error, including the 5000
// ms timeout set in revealItem, takes the fallback below.
void onShowItems(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<RevealRequest> request(static_cast<RevealRequest*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply) {
    g_variant_unref(reply);
    request->done(success());
    return;
  }
  g_error_free(error);
  // No file manager answers the standard interface: open the containing folder instead.
  gchar* folder = g_filename_to_uri(request->path.parent_path().c_str(), nullptr, nullptr);
  // done is handed on to openExternally, so the caller hears about the folder launch instead; the
  // moved-from request is then freed by the unique_ptr.
  openExternally(*request->app, folder ? folder : "", std::move(request->done));
  g_free(folder);
}

}  // namespace

// Returns at once without blocking; the dialog is modal over the main window and is destroyed with
// it, and closed runs once the user or the automation timer answers.
void showMessageBox(Application& app, const std::string& message, const std::string& title,
                    std::function<void()> closed) {
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(app.mainWindow), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // The box keeps the dialog pointer so that the timer lambda can emit a response on it.
  auto* box = new MessageBox{std::move(closed), dialog};
  g_signal_connect(dialog, "response", G_CALLBACK(onMessageResponse), box);
  if (app.options.automation) {
    // A lambda without captures converts to the plain function pointer that g_timeout_add needs;
    // box is its data.
    box->timeout = g_timeout_add(kAutomationMessageTimeoutMs, [](gpointer data) -> gboolean {
      auto* pending = static_cast<MessageBox*>(data);
      pending->timeout = 0;  // this source ends by returning; nobody removes it
      // Emitting the response runs onMessageResponse synchronously, and that frees pending, so
      // nothing after this line may read it.
      gtk_dialog_response(GTK_DIALOG(pending->dialog), GTK_RESPONSE_DELETE_EVENT);
      return G_SOURCE_REMOVE;
    }, box);
  }
  gtk_widget_show(dialog);
}

// The launch context comes from the main window's display. The LaunchRequest is owned by
// onLaunched, which frees it when the launch finishes.
void openExternally(Application& app, const std::string& url, std::function<void(Status)> done) {
  GdkAppLaunchContext* launch = gdk_display_get_app_launch_context(gtk_widget_get_display(app.mainWindow));
  g_app_info_launch_default_for_uri_async(url.c_str(), G_APP_LAUNCH_CONTEXT(launch), nullptr, onLaunched,
                                          new LaunchRequest{std::move(done)});
  g_object_unref(launch);
}

// With a null context g_main_context_invoke_full targets the default main context: the task runs
// right away if the caller already owns that context and is queued otherwise. The destroy notify
// deletes the heap copy of the task after it has run.
void GtkPlatform::runOnMain(std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GtkPlatform::showMessage(const std::string& message, const std::string& title, std::function<void()> closed) {
  showMessageBox(app_, message, title, std::move(closed));
}

// Calls done with an empty vector when the user cancels; under automation it answers with the
// single fixed path and no dialog.
void GtkPlatform::pick(const PickRequest& request, std::function<void(std::vector<std::string>)> done) {
  if (app_.options.automationPick) {
    done({*app_.options.automationPick});
    return;
  }
  const auto action = request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = request.title.empty() ? (request.directory ? "Choose a folder" : "Choose a file")
                                            : request.title.c_str();
  // The editor's label is plain text: an underscore in it is a letter, not a mnemonic marker.
  std::string accept = "_Open";
  if (!request.acceptLabel.empty()) {
    accept.clear();
    // Every underscore is doubled, so a label "Save_As" becomes "Save__As" and shows a literal
    // underscore instead of underlining the following letter.
    for (const char c : request.acceptLabel) {
      if (c == '_') accept += '_';
      accept += c;
    }
  }
  // A GtkFileChooserNative is not a widget, so it is released in the response handler with
  // g_object_unref instead of being destroyed.
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(title, GTK_WINDOW(app_.mainWindow), action, accept.c_str(), "_Cancel");
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), request.multiple);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  auto* pending = new std::function<void(std::vector<std::string>)>(std::move(done));
  // The unary plus turns the captureless lambda into a function pointer that G_CALLBACK can cast.
  g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                     std::unique_ptr<std::function<void(std::vector<std::string>)>> callback(
                         static_cast<std::function<void(std::vector<std::string>)>*>(data));
                     std::vector<std::string> paths;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
                       // With select-multiple on, the list can hold several names; each one is
                       // copied into paths before the list and its strings are freed.
                       for (GSList* item = names; item; item = item->next) {
                         paths.emplace_back(static_cast<char*>(item->data));
                       }
                       g_slist_free_full(names, g_free);
                     }
                     // This drops the reference from gtk_file_chooser_native_new before the
                     // callback runs, so the callback must not use the chooser.
                     g_object_unref(dialog);
                     (*callback)(std::move(paths));
                   }),
                   pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// Calls done with an empty string on cancel. Under automation a directory answer gets the default
// name appended, so "/tmp/out" with "game.zip" becomes "/tmp/out/game.zip". Any other answer,
// including a path that does not exist, is returned as given, because ec absorbs the error from
// is_directory.
void GtkPlatform::pickSaveLocation(const SaveRequest& request, std::function<void(std::string)> done) {
  if (app_.options.automationSave) {
    std::filesystem::path answer = *app_.options.automationSave;
    std::error_code ec;
    if (!request.defaultName.empty() && std::filesystem::is_directory(answer, ec)) answer /= request.defaultName;
    done(answer.string());
    return;
  }
  const char* title = request.title.empty() ? "Save As" : request.title.c_str();
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title, GTK_WINDOW(app_.mainWindow), GTK_FILE_CHOOSER_ACTION_SAVE,
                                                  "_Cancel", GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  // The chooser itself asks before replacing an existing file, so the caller receives only paths
  // the user agreed to overwrite.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  // Restricting the chooser to local files lets gtk_file_chooser_get_filename return a filesystem
  // path for the chosen file.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (!request.defaultName.empty()) gtk_file_chooser_set_current_name(chooser, request.defaultName.c_str());
  for (const auto& filter : request.filters) {
    GtkFileFilter* gtkFilter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtkFilter, filter.name.c_str());
    for (const auto& pattern : filter.patterns) gtk_file_filter_add_pattern(gtkFilter, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, gtkFilter);  // the chooser takes the floating reference
  }
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  auto* pending = new std::function<void(std::string)>(std::move(done));
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* self, int response, gpointer data) {
                     std::unique_ptr<std::function<void(std::string)>> callback(
                         static_cast<std::function<void(std::string)>*>(data));
                     // path stays empty when the user cancels or the chooser returns no filename.
                     std::string path;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(self))) {
                         path = name;
                         g_free(name);
                       }
                     }
                     gtk_widget_destroy(GTK_WIDGET(self));
                     (*callback)(std::move(path));
                   }),
                   pending);
  gtk_widget_show(dialog);
}

// g_filename_to_uri accepts only absolute names, so a relative path fails at once with an
// invalid-argument error. Without a session bus the parent folder is opened instead, the same
// fallback onShowItems uses.
void GtkPlatform::revealItem(const std::filesystem::path& path, std::function<void(Status)> done) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return done(Error::invalid("cannot reveal " + path.string()));
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  // Allocated before the bus check; on the no-bus path its done is moved out and the request is
  // deleted right here, otherwise onShowItems takes ownership of it.
  auto* request = new RevealRequest{&app_, path, std::move(done)};
  if (!bus) {
    g_error_free(error);
    g_free(uri);
    gchar* folder = g_filename_to_uri(path.parent_path().c_str(), nullptr, nullptr);
    openExternally(app_, folder ? folder : "", std::move(request->done));
    g_free(folder);
    delete request;
    return;
  }
  // NULL-terminated, as the "^as" format expects; the second "s" is the empty startup id.
  const gchar* uris[] = {uri, nullptr};
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, onShowItems, request);
  g_object_unref(bus);
  g_free(uri);
}

void GtkPlatform::openUrl(const std::string& url, std::function<void(Status)> done) {
  openExternally(app_, url, std::move(done));
}

// Labels are unique, and the main window's label is reserved. The label is copied onto the widget
// (g_free releases it with the object) so that the destroy handler can erase the map entry,
// however the window gets closed.
Status GtkPlatform::createWindow(const WindowSpec& spec) {
  if (spec.label == kMainWindowLabel || app_.windows.count(spec.label)) {
    return Error::failed("a window labelled " + spec.label + " already exists");
  }
  GtkWidget* window = createPreviewWindow(app_, spec);
  app_.windows[spec.label] = window;
  g_object_set_data_full(G_OBJECT(window), "zarvok-label", g_strdup(spec.label.c_str()), g_free);
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                     auto* app = static_cast<Application*>(data);
                     // The label is read from the widget because the handler's data is the
                     // application, not the window.
                     const char* label = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "zarvok-label"));
                     if (label) app->windows.erase(label);
                   }),
                   &app_);
  return success();
}

// The main window's label maps to app_.mainWindow; any other label is looked up in app_.windows.
// An untitled window reports an empty title.
std::optional<WindowInfo> GtkPlatform::findWindow(const std::string& label) {
  GtkWidget* window = nullptr;
  if (label == kMainWindowLabel) {
    window = app_.mainWindow;
  } else if (const auto it = app_.windows.find(label); it != app_.windows.end()) {
    window = it->second;
  }
  if (!window) return std::nullopt;
  const char* title = gtk_window_get_title(GTK_WINDOW(window));
  return WindowInfo{label, title ? title : ""};
}

Status GtkPlatform::closeWindow(const std::string& label) {
  const auto it = app_.windows.find(label);
  if (it == app_.windows.end()) return Error::notFound("no window labelled " + label);
  // The erase happens inside gtk_widget_destroy, so the iterator it is invalid after this line.
  gtk_widget_destroy(it->second);  // its destroy handler forgets the label
  return success();
}

}  // namespace zarvok::gtk
