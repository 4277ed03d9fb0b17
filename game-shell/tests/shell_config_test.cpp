/*
 * Checks parseShellConfig against a table of texts, good and bad, and checks readShellConfig
 * against files that are missing, good, a folder, oversized and unreadable. In every failing case
 * the whole result must equal the defaults, not just the faulty field.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "shell_config.hpp"
#include "temp_folder.hpp"

namespace zarvok::shell {
namespace {

// Must match ShellConfig's member defaults, since every failing case is compared against it.
const ShellConfig kDefaults{"Game", 1024, 768};

// One table row; its name is printed with a failing comparison so the row can be found.
struct ConfigCase {
  const char* name;
  const char* text;
  ShellConfig expected;
};

TEST(ShellConfig, ParsesOrFallsBackToEveryDefault) {
  // Rows with a fault still carry good fields, such as a title beside a text width, to show those
  // are dropped too. The last row checks that only top-level keys count as duplicates.
  const ConfigCase cases[] = {
      {"all three fields", R"({"title":"The Long Night","width":1920,"height":1080})", {"The Long Night", 1920, 1080}},
      {"title only", R"({"title":"Only a title"})", {"Only a title", 1024, 768}},
      {"fractional sizes", R"({"width":800.5,"height":600.25})", {"Game", 800.5, 600.25}},
      {"unknown fields ignored", R"({"title":"T","fullscreen":true,"icons":[1,2]})", {"T", 1024, 768}},
      {"empty object", "{}", kDefaults},
      {"the build's own layout", "{\n  \"title\": \"Ünïcødé 游戏\",\n  \"width\": 1280,\n  \"height\": 720\n}",
       {"Ünïcødé 游戏", 1280, 720}},
      {"empty text", "", kDefaults},
      {"not JSON", "title = Game", kDefaults},
      {"truncated JSON", R"({"title":"T","width":)", kDefaults},
      {"an array", R"([{"title":"T"}])", kDefaults},
      {"a bare string", R"("T")", kDefaults},
      {"width is text: the title goes too", R"({"title":"Kept?","width":"800"})", kDefaults},
      {"height is null", R"({"title":"T","height":null})", kDefaults},
      {"title is a number", R"({"title":7,"width":640})", kDefaults},
      {"width is a bool", R"({"width":true})", kDefaults},
      {"negative size", R"({"title":"T","width":-5})", kDefaults},
      {"zero size", R"({"title":"T","height":0})", kDefaults},
      {"duplicate field", R"({"title":"First","width":640,"title":"Second"})", kDefaults},
      {"duplicate with equal values", R"({"width":640,"width":640})", kDefaults},
      {"same key nested is no duplicate", R"({"title":"T","extra":{"title":"x","title":"y"}})", {"T", 1024, 768}},
  };
  for (const auto& c : cases) {
    // operator== is defaulted, so all three fields are compared.
    EXPECT_EQ(parseShellConfig(c.text), c.expected) << c.name;
  }
}

TEST(ShellConfig, MissingUnreadableOrOversizedFilesGiveDefaults) {
  testing::TempFolder folder;
  // Nothing was written at that path, so the file is missing.
  EXPECT_EQ(readShellConfig(folder / "shell.config.json"), kDefaults);

  const auto good = folder.write("good.json", R"({"title":"From disk","width":640,"height":480})");
  EXPECT_EQ(readShellConfig(good), (ShellConfig{"From disk", 640, 480}));

  // A folder where the file should be.
  std::filesystem::create_directories(folder / "dir.json");
  EXPECT_EQ(readShellConfig(folder / "dir.json"), kDefaults);

  // Over 200 KiB, beyond the 64 KiB bound, yet valid JSON: only its size rejects it.
  const auto huge = folder.write("huge.json", "{\"title\":\"" + std::string(200 * 1024, 'x') + "\"}");
  EXPECT_EQ(readShellConfig(huge), kDefaults);

  if (::geteuid() != 0) {  // root reads whatever the mode says
    const auto locked = folder.write("locked.json", R"({"title":"Locked"})");
    ::chmod(locked.c_str(), 0);
    // With mode 0 the size can still be read, but opening fails, so here the defaults come from
    // the open check.
    EXPECT_EQ(readShellConfig(locked), kDefaults);
  }
}

}  // namespace
}  // namespace zarvok::shell
