#include <gtest/gtest.h>

#include "path_scope.hpp"
#include "temp_folder.hpp"

namespace zarvok {
namespace {
namespace fs = std::filesystem;
using testing::TempFolder;

// home/ and docs/ are allowed; outside/ is not. Links inside home lead out and back in.
class PathScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root.write("home/project/project.json", "{}");
    root.write("docs/notes.txt", "n");
    root.write("outside/secret.txt", "s");
    fs::create_directory_symlink(root / "outside", root / "home/escape");
    fs::create_symlink(root / "outside/secret.txt", root / "home/secret-link");
    fs::create_directory_symlink(root / "docs", root / "home/to-docs");
    fs::create_directory_symlink("../outside", root / "home/relative-escape");
    fs::create_symlink("loop-b", root / "home/loop-a");
    fs::create_symlink("loop-a", root / "home/loop-b");
  }
  std::string at(const std::string& relative) const { return (root.path() / relative).string(); }

  TempFolder root;
  PathScope scope{{root / "home", root / "docs"}};
};

TEST_F(PathScopeTest, AllowsWhatResolvesInsideAnAllowedFolder) {
  const std::pair<std::string, std::string> cases[] = {
      {"home/project/project.json", "home/project/project.json"},
      {"home", "home"},
      {"home/./project/../project/project.json", "home/project/project.json"},
      {"home/new-folder/not-yet/file.txt", "home/new-folder/not-yet/file.txt"},  // nothing of it exists yet
      {"home/missing/../project", "home/project"},
      {"home/to-docs/notes.txt", "docs/notes.txt"},  // a link into another allowed folder
      {"docs/notes.txt", "docs/notes.txt"},
  };
  for (const auto& [raw, expected] : cases) {
    const auto result = scope.allow(at(raw));
    ASSERT_TRUE(result) << raw << ": " << result.error().message;
    EXPECT_EQ(*result, root / expected) << raw;
  }
}

TEST_F(PathScopeTest, RefusesWhatResolvesOutside) {
  for (const std::string raw : {"outside/secret.txt", "home/../outside/secret.txt", "home/project/../../outside",
                                "home/escape/secret.txt", "home/escape/new-file.txt", "home/secret-link",
                                "home/relative-escape/secret.txt", "home/missing/../../outside/x",
                                "home/to-docs/../outside/secret.txt", "homework/file"}) {
    const auto result = scope.allow(at(raw));
    ASSERT_FALSE(result) << raw;
    EXPECT_EQ(result.error().kind, Error::Kind::Refused) << raw;
    EXPECT_EQ(result.error().message, "path not allowed: " + at(raw));
  }
  // Beyond the fixture: the classic climbs out of a real home folder.
  EXPECT_FALSE(scope.allow(at("home/x/../../../../../../etc/passwd")));
  EXPECT_FALSE(scope.allow("/etc/hostname"));
}

TEST_F(PathScopeTest, LinkLoopsAndBadInputAreErrorsNotHangs) {
  const auto loop = scope.allow(at("home/loop-a"));
  ASSERT_FALSE(loop);
  EXPECT_NE(loop.error().message.find("symbolic links"), std::string::npos);
  EXPECT_FALSE(scope.allow(""));
  EXPECT_FALSE(scope.allow(std::string("/tmp/a\0b", 8)));
}

TEST_F(PathScopeTest, EntriesKeepTheirOwnLinkUnfollowed) {
  // Removing or moving a link acts on the link, which lies inside home even though its target does not.
  const auto link = scope.allowEntry(at("home/secret-link"));
  ASSERT_TRUE(link);
  EXPECT_EQ(*link, root / "home/secret-link");
  EXPECT_FALSE(scope.allowEntry(at("home/escape/secret.txt")));  // links before the last one are followed
  EXPECT_TRUE(scope.isTopFolder(*scope.allow(at("home/project/.."))));
}

}  // namespace
}  // namespace zarvok
