/*
 * Checks that contentTypeFor maps file names, including those in subdirectories, to MIME types,
 * with text types carrying a UTF-8 charset.
 */
#include <gtest/gtest.h>

#include "zarvok/native/content_type.hpp"

namespace zarvok {
namespace {

TEST(ContentType, CoversWhatGamesAndTheEditorLoad) {
  // "engine.MJS" shows the extension match ignores case; "dir.d/noext" shows a dot in a directory
  // is not an extension; "trailing." shows an empty extension falls back to octet-stream.
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"assets/scenes/intro.js", "text/javascript; charset=utf-8"},
      {"engine.MJS", "text/javascript; charset=utf-8"},
      {"style.css", "text/css; charset=utf-8"},
      {"meta.json", "application/json"},
      {"bg.webp", "image/webp"},
      {"theme.ogg", "audio/ogg"},
      {"voice.mp3", "audio/mpeg"},
      {"intro.webm", "video/webm"},
      {"font.woff2", "font/woff2"},
      {"physics.wasm", "application/wasm"},
      {"dir.d/noext", "application/octet-stream"},
      {"trailing.", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(contentTypeFor(name), type) << name;
}

}  // namespace
}  // namespace zarvok
