// The application's own origin, app://localhost/: the embedded editor files, and the bridge's
// endpoint for file bytes (GET reads a file, POST writes one).
#include <libsoup/soup.h>

#include <memory>
#include <string_view>

#include "application.hpp"
#include "page_bridge_script.hpp"
#include "zarvok/native/request_path.hpp"

namespace zarvok::gtk {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

void respond(WebKitURISchemeRequest* request, int status, std::string body, const std::string& type,
             const Headers& extra = {}) {
  const auto size = body.size();
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // Pages read the type from the headers: without an explicit one they see none at all.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  for (const auto& [name, value] : extra) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void respondText(WebKitURISchemeRequest* request, int status, const std::string& text, const Headers& extra = {}) {
  respond(request, status, text, "text/plain; charset=utf-8", extra);
}

int statusFor(const Error& error) {
  switch (error.kind) {
    case Error::Kind::Refused: return 403;
    case Error::Kind::NotFound: return 404;
    case Error::Kind::Invalid: return 400;
    case Error::Kind::Failed: return 500;
  }
  return 500;
}

void serveEmbedded(Application& app, WebKitURISchemeRequest* request, const char* path) {
  const auto parsed = parseRequestPath(path ? path : "/");
  if (!parsed || !app.pack) return respondText(request, 404, "");
  std::string key;
  for (const auto& segment : parsed->segments) key += (key.empty() ? "" : "/") + segment;
  if (parsed->trailingSlash) key += key.empty() ? "index.html" : "/index.html";
  const auto* file = app.pack->find(key);
  if (!file) return respondText(request, 404, "");
  auto bytes = app.pack->inflate(*file);
  if (!bytes) return respondText(request, 500, bytes.error().message);
  // The editor's pages frame only their own origin (the browser preview's overlay) and blobs, and are
  // framed by nobody else: a foreign page inside the editor's window is where an attack would start.
  Headers framing;
  if (file->contentType.rfind("text/html", 0) == 0) {
    framing.emplace_back("Content-Security-Policy", "frame-src 'self' blob:; object-src 'none'; frame-ancestors 'self'");
  }
  respond(request, 200, std::move(*bytes), file->contentType, framing);
}

// The editor may come from the dev server, another origin than this scheme's: it then needs
// CORS headers naming it. Any other page gets nothing.
Headers corsHeaders(const Application& app) {
  if (app.editorOrigin == kAppOrigin) return {};
  return {{"Access-Control-Allow-Origin", app.editorOrigin},
          {"Access-Control-Allow-Methods", "GET, POST"},
          {"Access-Control-Allow-Headers", "Content-Type"},
          {"Vary", "Origin"}};
}

std::string queryParameter(const char* query, const char* name) {
  if (!query) return {};
  GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr);
  if (!params) return {};
  const auto* value = static_cast<const char*>(g_hash_table_lookup(params, name));
  std::string result = value ? value : "";
  g_hash_table_unref(params);
  return result;
}

struct PendingWrite {
  Application* app;
  WebKitURISchemeRequest* request;
  GInputStream* body;
  std::string path;
  std::string bytes;
  std::size_t filled = 0;
};

void finishWrite(Application& app, WebKitURISchemeRequest* request, std::string path, std::string bytes) {
  const auto cors = corsHeaders(app);
  g_object_ref(request);
  app.bridge->writeBytes(std::move(path), std::move(bytes), [request, cors](Status status) {
    if (status) respondText(request, 204, "", cors);
    else respondText(request, statusFor(status.error()), status.error().message, cors);
    g_object_unref(request);
  });
}

// The body arrives as a stream of unannounced length. Reading it 8 KiB at a time (as a splice
// would) costs ten times the copying, so each read asks for several megabytes.
constexpr std::size_t kBodyReadSize = 4 * 1024 * 1024;

void readMoreBody(PendingWrite* pending);

void onBodyRead(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingWrite*>(data);
  GError* error = nullptr;
  const gssize read = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
  if (read > 0) {
    pending->filled += static_cast<std::size_t>(read);
    return readMoreBody(pending);
  }
  std::unique_ptr<PendingWrite> done(pending);
  g_input_stream_close(done->body, nullptr, nullptr);
  g_object_unref(done->body);
  if (read < 0) {
    respondText(done->request, 400, std::string("cannot read the request body: ") + error->message,
                corsHeaders(*done->app));
    g_error_free(error);
  } else {
    done->bytes.resize(done->filled);
    finishWrite(*done->app, done->request, std::move(done->path), std::move(done->bytes));
  }
  g_object_unref(done->request);
}

void readMoreBody(PendingWrite* pending) {
  if (pending->bytes.size() - pending->filled < kBodyReadSize) {
    pending->bytes.resize(std::max(pending->bytes.size() * 2, pending->filled + kBodyReadSize));
  }
  g_input_stream_read_async(pending->body, pending->bytes.data() + pending->filled,
                            pending->bytes.size() - pending->filled, G_PRIORITY_DEFAULT, nullptr, onBodyRead, pending);
}

void readBodyAndWrite(Application& app, WebKitURISchemeRequest* request, std::string path) {
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (!body) return finishWrite(app, request, std::move(path), std::string());  // an empty body comes as none
  g_object_ref(request);
  readMoreBody(new PendingWrite{&app, request, body, std::move(path), std::string(), 0});
}

void serveBytes(Application& app, WebKitURISchemeRequest* request, const char* query) {
  const auto cors = corsHeaders(app);
  // Only the editor page in the main window may reach files; never the preview, a popup, or a frame
  // inside the editor's page (which does not know the key).
  const std::string key = queryParameter(query, std::string(kBytesKeyParameter).c_str());
  if (webkit_uri_scheme_request_get_web_view(request) != app.mainView || !app.bridgeServes(app.mainView) ||
      !bridgeKeyMatches(app.bridgeKey, key)) {
    return respondText(request, 403, "the host bridge serves the editor only");
  }
  const std::string method = webkit_uri_scheme_request_get_http_method(request);
  if (method == "OPTIONS") return respondText(request, 204, "", cors);
  const std::string path = queryParameter(query, "path");
  if (path.empty()) return respondText(request, 400, "invalid argument: path must be a string", cors);

  if (method == "GET") {
    g_object_ref(request);
    app.bridge->readBytes(path, [request, cors](Expected<std::string> bytes) {
      if (bytes) respond(request, 200, std::move(*bytes), "application/octet-stream", cors);
      else respondText(request, statusFor(bytes.error()), bytes.error().message, cors);
      g_object_unref(request);
    });
    return;
  }
  if (method == "POST") return readBodyAndWrite(app, request, path);
  respondText(request, 405, "", cors);
}

void onAppRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto& app = *static_cast<Application*>(data);
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return respondText(request, 400, "");
  const char* host = g_uri_get_host(uri);
  const char* path = g_uri_get_path(uri);
  if (!host || std::string_view(host) != "localhost") {
    respondText(request, 404, "");
  } else if (path && std::string_view(path) == kBytesEndpoint) {
    serveBytes(app, request, g_uri_get_query(uri));
  } else {
    serveEmbedded(app, request, path);
  }
  g_uri_unref(uri);
}

}  // namespace

void registerAppScheme(Application& app) {
  webkit_web_context_register_uri_scheme(app.context, kAppScheme, onAppRequest, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(app.context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace zarvok::gtk
