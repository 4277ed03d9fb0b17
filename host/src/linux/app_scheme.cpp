// The application's own origin, app://localhost/: the embedded editor files, the bridge's endpoint
// for file bytes (GET reads a file, POST writes one), and read-only URLs into granted folders (the
// open project) that the web view loads itself.
#include <gio/gunixinputstream.h>
#include <libsoup/soup.h>

#include <memory>
#include <string_view>

#include "application.hpp"
#include "file_grants.hpp"
#include "page_bridge_script.hpp"
#include "zarvok/native/content_type.hpp"
#include "zarvok/native/request_path.hpp"

namespace zarvok::gtk {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Answers with `stream` (size bytes, or -1 when unknown); the response takes its own reference.
void respondStream(WebKitURISchemeRequest* request, int status, GInputStream* stream, gint64 size,
                   const std::string& type, const Headers& extra = {}) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // Pages read the type from the headers: without an explicit one they see none at all.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  for (const auto& [name, value] : extra) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void respond(WebKitURISchemeRequest* request, int status, std::string body, const std::string& type,
             const Headers& extra = {}) {
  const auto size = body.size();
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  respondStream(request, status, stream, static_cast<gint64>(size), type, extra);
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

// A POST body on its way to a file: read a piece, write it, read the next, so a large file never sits
// in memory whole (the bytes cross from the page in pieces too).
struct PendingWrite {
  Application* app;
  WebKitURISchemeRequest* request;
  GInputStream* body;  // null for an empty body
  Bridge::StreamedWrite write;
  std::string piece;
  std::string partOf;   // the write in pieces this body belongs to, if any
  bool finish = true;   // false while more pieces of it are to come
  ~PendingWrite() {
    if (body) {
      g_input_stream_close(body, nullptr, nullptr);
      g_object_unref(body);
    }
    g_object_unref(request);
  }
};

// Each read asks for several megabytes: reading 8 KiB at a time (as a splice would) costs ten times
// the copying.
constexpr std::size_t kBodyPieceSize = 4 * 1024 * 1024;
constexpr std::size_t kMaxPieceWrites = 8;

void answerWrite(std::unique_ptr<PendingWrite> pending, const Status& status) {
  const auto cors = corsHeaders(*pending->app);
  // A failed piece ends its write (the temporary file goes with it); so does the last one.
  if (!pending->partOf.empty() && (!status || pending->finish)) pending->app->pieceWrites.erase(pending->partOf);
  if (status) respondText(pending->request, 204, "", cors);
  else respondText(pending->request, statusFor(status.error()), status.error().message, cors);
}

void readNextPiece(std::unique_ptr<PendingWrite> pending);

void onPieceRead(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingWrite> pending(static_cast<PendingWrite*>(data));
  GError* error = nullptr;
  const gssize read = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
  if (read < 0) {
    Status failed = Error::invalid(std::string("cannot read the request body: ") + error->message);
    g_error_free(error);
    return answerWrite(std::move(pending), failed);  // the unfinished write is dropped: the file stays
  }
  Bridge& bridge = *pending->app->bridge;
  auto write = pending->write;
  if (read == 0 && !pending->finish) return answerWrite(std::move(pending), success());
  if (read == 0) {
    return bridge.finishWrite(write, [pending = pending.release()](Status status) {
      answerWrite(std::unique_ptr<PendingWrite>(pending), status);
    });
  }
  pending->piece.resize(static_cast<std::size_t>(read));
  std::string piece = std::move(pending->piece);
  bridge.appendWrite(write, std::move(piece), [pending = pending.release()](Status status) {
    std::unique_ptr<PendingWrite> owned(pending);
    if (!status) return answerWrite(std::move(owned), status);
    readNextPiece(std::move(owned));
  });
}

void readNextPiece(std::unique_ptr<PendingWrite> pending) {
  pending->piece.resize(kBodyPieceSize);
  auto* raw = pending.release();
  g_input_stream_read_async(raw->body, raw->piece.data(), raw->piece.size(), G_PRIORITY_DEFAULT, nullptr, onPieceRead,
                            raw);
}

void readBodyAndWrite(Application& app, WebKitURISchemeRequest* request, std::string path) {
  g_object_ref(request);
  auto* pending = new PendingWrite{&app, request, webkit_uri_scheme_request_get_http_body(request), nullptr, {}, {}, true};
  app.bridge->beginWrite(std::move(path), [pending](Expected<Bridge::StreamedWrite> write) {
    std::unique_ptr<PendingWrite> owned(pending);
    if (!write) return answerWrite(std::move(owned), write.error());
    owned->write = std::move(*write);
    if (owned->body) return readNextPiece(std::move(owned));
    // An empty body comes as none.
    Bridge& bridge = *owned->app->bridge;
    auto streamed = owned->write;
    bridge.finishWrite(streamed, [pending = owned.release()](Status status) {
      answerWrite(std::unique_ptr<PendingWrite>(pending), status);
    });
  });
}

// One piece of a file the page sends in pieces: "first" begins the write, "next" and "last" append
// to it (a piece's own body streams as any other), "last" then finishes it.
void writePiece(Application& app, WebKitURISchemeRequest* request, std::string path, const std::string& id,
                const std::string& part) {
  const auto cors = corsHeaders(app);
  const bool validId = !id.empty() && id.size() <= 32 &&
                       id.find_first_not_of("0123456789abcdef") == std::string::npos;
  if (!validId || (part != "first" && part != "next" && part != "last")) {
    return respondText(request, 400, "invalid argument: write and part", cors);
  }
  g_object_ref(request);
  auto* pending = new PendingWrite{&app, request, webkit_uri_scheme_request_get_http_body(request), nullptr, {}, id,
                                   part == "last"};
  std::unique_ptr<PendingWrite> owned(pending);
  if (part != "first") {
    const auto found = app.pieceWrites.find(id);
    if (found == app.pieceWrites.end() || found->second.path != path) {
      return answerWrite(std::move(owned), Error::invalid("no such write in progress: " + id));
    }
    owned->write = found->second.write;
    if (!owned->body) return answerWrite(std::move(owned), Error::invalid("an empty piece"));
    return readNextPiece(std::move(owned));
  }
  // Writes a page abandoned (it was closed halfway) must not pile up.
  if (app.pieceWrites.size() >= kMaxPieceWrites || app.pieceWrites.count(id)) {
    owned->partOf.clear();
    return answerWrite(std::move(owned), Error::refused("too many unfinished writes"));
  }
  app.bridge->beginWrite(std::move(path), [pending = owned.release(), path](Expected<Bridge::StreamedWrite> write) {
    std::unique_ptr<PendingWrite> owned(pending);
    if (!write) return answerWrite(std::move(owned), write.error());
    owned->write = std::move(*write);
    owned->app->pieceWrites[owned->partOf] = Application::PieceWrite{path, owned->write};
    if (!owned->body) return answerWrite(std::move(owned), Error::invalid("an empty piece"));
    readNextPiece(std::move(owned));
  });
}

// Streams a file as the answer; the stream closes the descriptor when WebKit is done with it.
void respondFile(WebKitURISchemeRequest* request, const std::filesystem::path& path, const std::string& type,
                 const Headers& headers) {
  auto file = openReadable(path);
  if (!file) return respondText(request, statusFor(file.error()), file.error().message, headers);
  const auto size = static_cast<gint64>(file->size());
  GInputStream* stream = g_unix_input_stream_new(file->release(), TRUE);
  respondStream(request, 200, stream, size, type, headers);
  g_object_unref(stream);
}

// The folders granted for loading by URL. One application per process, so one set of grants; made
// on first use, once the bridge (and its permitted folders) exists.
FileGrants& grantsOf(Application& app) {
  static std::unique_ptr<FileGrants> grants;
  if (!grants) grants = std::make_unique<FileGrants>(app.bridge->scope());
  return *grants;
}

bool fromEditor(Application& app, WebKitURISchemeRequest* request) {
  return webkit_uri_scheme_request_get_web_view(request) == app.mainView && app.bridgeServes(app.mainView);
}

// GET ?key=…&path=<folder>: the token under which the folder's files can be loaded by URL. Asked with
// the bridge's key, as any other bridge request.
void serveGrant(Application& app, WebKitURISchemeRequest* request, const char* query) {
  const auto cors = corsHeaders(app);
  const std::string key = queryParameter(query, std::string(kBytesKeyParameter).c_str());
  if (!fromEditor(app, request) || !bridgeKeyMatches(app.bridgeKey, key)) {
    return respondText(request, 403, "the host bridge serves the editor only");
  }
  const std::string method = webkit_uri_scheme_request_get_http_method(request);
  if (method == "OPTIONS") return respondText(request, 204, "", cors);
  if (method != "GET") return respondText(request, 405, "", cors);
  const std::string folder = queryParameter(query, "path");
  if (folder.empty()) return respondText(request, 400, "invalid argument: path must be a string", cors);
  auto token = grantsOf(app).grant(folder);
  if (!token) return respondText(request, statusFor(token.error()), token.error().message, cors);
  respondText(request, 200, *token, cors);
}

// GET <kFilesEndpoint>/<token>/<location below the granted folder>: the file itself, typed by its
// name, for images, fonts and audio the editor shows. Read-only, and the main view's page only.
void serveGrantedFile(Application& app, WebKitURISchemeRequest* request, const char* path) {
  const auto cors = corsHeaders(app);
  if (!fromEditor(app, request)) return respondText(request, 403, "the host serves project files to the editor only");
  const std::string method = webkit_uri_scheme_request_get_http_method(request);
  if (method != "GET") return respondText(request, 405, "", cors);
  const auto parsed = parseRequestPath(path ? path : "");
  // .zarvok-host, files, the token, then at least one name.
  if (!parsed || parsed->segments.size() < 4) return respondText(request, 404, "", cors);
  const std::vector<std::string> below(parsed->segments.begin() + 3, parsed->segments.end());
  auto resolved = grantsOf(app).resolve(parsed->segments[2], below);
  if (!resolved) return respondText(request, statusFor(resolved.error()), resolved.error().message, cors);
  // Never kept by the web view for a later page: the next page in the main window may not be the editor.
  auto headers = cors;
  headers.emplace_back("Cache-Control", "no-store");
  respondFile(request, *resolved, std::string(contentTypeFor(below.back())), headers);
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
    // Resolving is a few stat calls and opening one more: cheap enough for the main thread, and the
    // bytes then stream from the file as the web view asks for them, never held whole.
    auto allowed = app.bridge->scope().allow(path);
    if (!allowed) return respondText(request, statusFor(allowed.error()), allowed.error().message, cors);
    return respondFile(request, *allowed, "application/octet-stream", cors);
  }
  if (method == "POST") {
    const auto write = queryParameter(query, "write");
    if (write.empty()) return readBodyAndWrite(app, request, path);
    return writePiece(app, request, path, write, queryParameter(query, "part"));
  }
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
  } else if (path && std::string_view(path) == kGrantEndpoint) {
    serveGrant(app, request, g_uri_get_query(uri));
  } else if (path && std::string_view(path).rfind(std::string(kFilesEndpoint) + "/", 0) == 0) {
    serveGrantedFile(app, request, path);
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
