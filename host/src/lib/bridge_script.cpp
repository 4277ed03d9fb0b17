/*
 * Builds the JavaScript injected into the editor's page, which installs a frozen, non-writable
 * window.zarvokHost object. bridgeScript fills the template's placeholder tokens with JSON-quoted
 * strings, so each value lands as a JavaScript string literal. In the page, invoke posts a command
 * and its arguments to the WebKit message handler and parses the JSON text of the reply, while
 * readBytes and writeBytes use fetch against the bytes URL with the path as a query parameter.
 */
#include "bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace zarvok {
namespace {

// Page scripts could replace fetch or JSON later; the bridge keeps the originals it found.
constexpr std::string_view kTemplate = R"js((() => {
  'use strict';
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[HANDLER];
  if (!handler || window.zarvokHost) return;
  const post = handler.postMessage.bind(handler);
  const fetchFn = window.fetch.bind(window);
  const parse = JSON.parse;
  const BlobType = Blob;
  const bytesUrl = (path) => BYTES_URL + '?path=' + encodeURIComponent(String(path));
  const asError = (reason) =>
    new Error(typeof reason === 'string' ? reason : (reason && reason.message) || String(reason));
  const failure = async (response) => new Error((await response.text()) || 'host answered ' + response.status);

  const host = {
    platform: PLATFORM,
    version: VERSION,
    invoke(command, args) {
      let sent;
      try {
        sent = post({ command: String(command), args: args === undefined ? {} : args });
      } catch (reason) {
        return Promise.reject(asError(reason)); // arguments that cannot be sent
      }
      return sent.then(
        (reply) => (reply === undefined || reply === null ? null : parse(reply)),
        (reason) => { throw asError(reason); },
      );
    },
    async readBytes(path) {
      const response = await fetchFn(bytesUrl(path), { cache: 'no-store' });
      if (!response.ok) throw await failure(response);
      return response.arrayBuffer();
    },
    async writeBytes(path, bytes) {
      // A Blob's own type would turn the request into one that needs a preflight; its bytes do not.
      const body = bytes instanceof BlobType ? await bytes.arrayBuffer() : bytes;
      const response = await fetchFn(bytesUrl(path), { method: 'POST', body, cache: 'no-store' });
      if (!response.ok) throw await failure(response);
    },
  };
  Object.defineProperty(window, 'zarvokHost', {
    value: Object.freeze(host), enumerable: true, configurable: false, writable: false,
  });
})();
)js";

// Only the first occurrence is replaced and a missing token leaves the text as it was; each token
// appears once in the template.
void replace(std::string& text, std::string_view token, const std::string& value) {
  const auto at = text.find(token);
  if (at != std::string::npos) text.replace(at, token.size(), value);
}

}  // namespace

std::string bridgeScript(std::string_view platform, std::string_view version, std::string_view bytesOrigin) {
  // dump adds the quotes and escapes quotes and backslashes, so ab"c becomes "ab\"c".
  const auto quoted = [](std::string_view text) { return nlohmann::json(std::string(text)).dump(); };
  std::string script(kTemplate);
  replace(script, "HANDLER", quoted(kBridgeMessageHandler));
  // Origin and endpoint are joined as plain text; the page appends the path query.
  replace(script, "BYTES_URL", quoted(std::string(bytesOrigin) + std::string(kBytesEndpoint)));
  replace(script, "PLATFORM", quoted(platform));
  replace(script, "VERSION", quoted(version));
  return script;
}

}  // namespace zarvok
