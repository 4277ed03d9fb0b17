/*
 * Builds the script that installs window.zarvokHost in the page, and makes and compares the random
 * keys used by the bridge. pageBridgeScript fills placeholders in a JavaScript template, mostly
 * with JSON-quoted values so each becomes one string literal. newBridgeKey also makes the tokens
 * of folder grants.
 */
#include "page_bridge_script.hpp"

#include <nlohmann/json.hpp>

#include <random>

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
  const randomValues = crypto.getRandomValues.bind(crypto);
  const PIECE_SIZE = PIECE_BYTES;
  const key = KEY;
  const bytesUrl = (path) => BYTES_URL + '?path=' + encodeURIComponent(String(path)) + '&KEY_PARAMETER=' + key;
  const asError = (reason) =>
    new Error(typeof reason === 'string' ? reason : (reason && reason.message) || String(reason));
  const failure = async (response) => new Error((await response.text()) || 'host answered ' + response.status);

  const host = {
    platform: PLATFORM,
    version: VERSION,
    invoke(command, args) {
      let sent;
      try {
        sent = post({ command: String(command), args: args === undefined ? {} : args, key });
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
    // The base URL (ending in "/") under which the web view loads the folder's files itself.
    async folderUrl(path) {
      const response = await fetchFn(GRANT_URL + '?path=' + encodeURIComponent(String(path)) + '&KEY_PARAMETER=' + key,
        { cache: 'no-store' });
      if (!response.ok) throw await failure(response);
      return FILES_URL + '/' + (await response.text()) + '/';
    },
    async writeBytes(path, bytes) {
      const size = bytes instanceof BlobType ? bytes.size : bytes.byteLength;
      // A Blob's own type would turn the request into one that needs a preflight; its bytes do not.
      const slice = async (from, to) => bytes instanceof BlobType
        ? bytes.slice(from, to).arrayBuffer()
        : new Uint8Array(bytes instanceof ArrayBuffer ? bytes : bytes.buffer, (bytes.byteOffset || 0) + from, to - from);
      const send = async (url, body) => {
        const response = await fetchFn(url, { method: 'POST', body, cache: 'no-store' });
        if (!response.ok) throw await failure(response);
      };
      if (size <= PIECE_SIZE) return send(bytesUrl(path), await slice(0, size));
      // Larger files go in pieces that the host appends to one temporary file: a request body is
      // held whole in memory on its way, so one piece at a time is all either side ever holds.
      const write = Array.from(randomValues(new Uint8Array(8)), (b) => b.toString(16).padStart(2, '0')).join('');
      for (let from = 0; from < size; from += PIECE_SIZE) {
        const to = Math.min(size, from + PIECE_SIZE);
        const part = from === 0 ? 'first' : to === size ? 'last' : 'next';
        await send(bytesUrl(path) + '&write=' + write + '&part=' + part, await slice(from, to));
      }
    },
  };
  Object.defineProperty(window, 'zarvokHost', {
    value: Object.freeze(host), enumerable: true, configurable: false, writable: false,
  });
})();
)js";

// Replaces only the first occurrence of `token`; a missing token leaves the text unchanged.
void replace(std::string& text, std::string_view token, const std::string& value) {
  const auto at = text.find(token);
  if (at != std::string::npos) text.replace(at, token.size(), value);
}

}  // namespace

// bytesOrigin is joined with each endpoint path, so the byte, grant and file URLs all share one
// origin.
std::string pageBridgeScript(std::string_view platform, std::string_view version, std::string_view bytesOrigin,
                             std::string_view key) {
  // JSON encoding quotes and escapes the text, so a value with quotes or backslashes still yields
  // one JavaScript string literal.
  const auto quoted = [](std::string_view text) { return nlohmann::json(std::string(text)).dump(); };
  std::string script(kTemplate);
  replace(script, "HANDLER", quoted(kBridgeMessageHandler));
  replace(script, "BYTES_URL", quoted(std::string(bytesOrigin) + std::string(kBytesEndpoint)));
  replace(script, "PLATFORM", quoted(platform));
  replace(script, "VERSION", quoted(version));
  // Inserted as a bare number, since the template compares sizes against it.
  replace(script, "PIECE_BYTES", std::to_string(kBytesPieceSize));
  // Inserted unquoted because it already sits inside string literals; it appears twice in the
  // template, so it is replaced twice.
  replace(script, "KEY_PARAMETER", std::string(kBytesKeyParameter));
  replace(script, "KEY_PARAMETER", std::string(kBytesKeyParameter));
  replace(script, "GRANT_URL", quoted(std::string(bytesOrigin) + std::string(kGrantEndpoint)));
  replace(script, "FILES_URL", quoted(std::string(bytesOrigin) + std::string(kFilesEndpoint)));
  // By now both KEY_PARAMETER placeholders are gone, leaving the key's own placeholder as the
  // first KEY in the text.
  replace(script, "KEY", quoted(key));
  return script;
}

// 32 hex digits, each from the low 4 bits of one random_device draw, giving 128 bits; FileGrants
// uses these as folder tokens too.
std::string newBridgeKey() {
  std::random_device random;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (int i = 0; i < 32; ++i) key += kHex[random() & 15];
  return key;
}

// Compares every byte without stopping early, so the time taken does not depend on where the first
// difference lies. An empty expected key never matches, and a length difference fails at once. For
// "ab" against "ac", 'b' ^ 'c' is 1, so difference is 1 and the keys do not match.
bool bridgeKeyMatches(std::string_view expected, std::string_view given) {
  if (expected.empty() || expected.size() != given.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) difference |= static_cast<unsigned char>(expected[i] ^ given[i]);
  return difference == 0;
}

}  // namespace zarvok
