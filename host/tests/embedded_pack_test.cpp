/*
 * Builds a pack from a folder with buildPack and opens it with EmbeddedPack::open. It checks that
 * find returns each file by its relative path, with a content type chosen by extension, and that
 * inflate gives back the original bytes.
 */
#include <gtest/gtest.h>

#include "embedded_pack.hpp"
#include "temp_folder.hpp"

namespace zarvok {
namespace {

TEST(EmbeddedPack, EveryFileComesBackWithItsType) {
  testing::TempFolder dist;
  dist.write("index.html", "<!doctype html>");
  dist.write("assets/index-abc123.js", std::string(50000, 'a'));
  dist.write("icons/32x32.png", std::string("\x89PNG\0\x01\x02", 7));
  dist.write("runtime-shells/mac/ZarvokPlayer", "binary");

  const auto blob = buildPack(dist.path());
  ASSERT_TRUE(blob) << blob.error().message;
  // The 50000 repeated bytes alone would exceed 2000 if stored as they are.
  EXPECT_LT(blob->size(), 2000u);  // compressed, not stored
  const auto pack = EmbeddedPack::open(*blob);
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->size(), 4u);

  const std::pair<const char*, const char*> types[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"assets/index-abc123.js", "text/javascript; charset=utf-8"},
      {"icons/32x32.png", "image/png"},
      {"runtime-shells/mac/ZarvokPlayer", "application/octet-stream"},
  };
  for (const auto& [path, type] : types) {
    const auto* file = pack->find(path);
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(file->contentType, type);
    EXPECT_EQ(pack->inflate(*file).value(), testing::readFile(dist / path)) << path;
  }
  // Lookup keys have no leading slash.
  EXPECT_EQ(pack->find("/index.html"), nullptr);
  EXPECT_FALSE(EmbeddedPack::open(blob->substr(0, blob->size() / 2)));  // truncated: refused, not misread
}

}  // namespace
}  // namespace zarvok
