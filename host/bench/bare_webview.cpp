// The floor for start-up benchmarks: the least a WebKitGTK application does to show a page (one
// window, one default web view, an empty document). It reports its first painted frame exactly as
// `zarvok --trace-startup` does, so the two can be compared.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>

static const auto processStart = std::chrono::steady_clock::now();

static void onPainted(GObject* source, GAsyncResult* result, gpointer) {
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
  if (value) g_object_unref(value);
  std::printf("first-paint %.1f\n",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart).count());
  std::fflush(stdout);
}

static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_call_async_javascript_function(
      view, "return await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(1))));",
      -1, nullptr, nullptr, nullptr, nullptr, onPainted, nullptr);
}

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "bare_webview: cannot open a display\n");
    return 1;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* view = webkit_web_view_new();
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><title>empty</title>", "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
