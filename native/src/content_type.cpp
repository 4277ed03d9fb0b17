/*
 * Maps a file name to a content type. It takes the text after the last dot of the final path
 * component, lower-cases it, and scans a fixed table in order.
 */
#include "zarvok/native/content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace zarvok {
namespace {

// String views keep the table constexpr. The returned type points into static storage, so callers
// may hold it with no lifetime concern.
struct Entry {
  std::string_view extension;
  std::string_view type;
};

// Games load their scripts as modules, their audio through <audio> and Web Audio, and fonts through
// @font-face: each of these refuses or misreads files served with a wrong type, so the table is ours
// rather than whatever a server library guesses.
constexpr std::array kTable{
    Entry{"html", "text/html; charset=utf-8"},
    Entry{"htm", "text/html; charset=utf-8"},
    Entry{"css", "text/css; charset=utf-8"},
    Entry{"js", "text/javascript; charset=utf-8"},
    Entry{"mjs", "text/javascript; charset=utf-8"},
    Entry{"cjs", "text/javascript; charset=utf-8"},
    Entry{"json", "application/json"},
    Entry{"map", "application/json"},
    Entry{"webmanifest", "application/manifest+json"},
    Entry{"txt", "text/plain; charset=utf-8"},
    Entry{"md", "text/markdown; charset=utf-8"},
    Entry{"csv", "text/csv; charset=utf-8"},
    Entry{"xml", "application/xml"},
    Entry{"wasm", "application/wasm"},
    Entry{"png", "image/png"},
    Entry{"jpg", "image/jpeg"},
    Entry{"jpeg", "image/jpeg"},
    Entry{"gif", "image/gif"},
    Entry{"webp", "image/webp"},
    Entry{"avif", "image/avif"},
    Entry{"svg", "image/svg+xml"},
    Entry{"ico", "image/x-icon"},
    Entry{"bmp", "image/bmp"},
    Entry{"mp3", "audio/mpeg"},
    Entry{"ogg", "audio/ogg"},
    Entry{"oga", "audio/ogg"},
    Entry{"opus", "audio/ogg"},
    Entry{"wav", "audio/wav"},
    Entry{"m4a", "audio/mp4"},
    Entry{"aac", "audio/aac"},
    Entry{"flac", "audio/flac"},
    Entry{"weba", "audio/webm"},
    Entry{"mp4", "video/mp4"},
    Entry{"m4v", "video/mp4"},
    Entry{"webm", "video/webm"},
    Entry{"ogv", "video/ogg"},
    Entry{"mov", "video/quicktime"},
    Entry{"woff", "font/woff"},
    Entry{"woff2", "font/woff2"},
    Entry{"ttf", "font/ttf"},
    Entry{"otf", "font/otf"},
    Entry{"glb", "model/gltf-binary"},
    Entry{"gltf", "model/gltf+json"},
    Entry{"zip", "application/zip"},
    Entry{"pdf", "application/pdf"},
};

}  // namespace

std::string_view contentTypeFor(std::string_view fileName) {
  // Both separators are cut so that a dot in a folder name is never read as the extension. For
  // example, "assets.v2/readme" becomes "readme", which has no dot and gives
  // application/octet-stream.
  const auto slash = fileName.find_last_of("/\\");
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  const auto dot = fileName.rfind('.');
  // A name ending in a dot has no extension. ".bashrc" yields "bashrc", which is not in the table,
  // and "game.tar.gz" yields only "gz"; both fall through to octet-stream.
  if (dot == std::string_view::npos || dot + 1 == fileName.size()) return "application/octet-stream";
  std::string ext(fileName.substr(dot + 1));
  // Lower-casing is what makes the match case-insensitive: "TITLE.PNG" becomes "png" and gives
  // image/png. The unsigned char lambda keeps std::tolower defined for bytes above 127.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  // A linear scan in which the first match wins. Each extension appears once in the table, so the
  // order does not change any answer.
  for (const auto& entry : kTable) {
    if (entry.extension == ext) return entry.type;
  }
  return "application/octet-stream";
}

}  // namespace zarvok
