/*
 * Checks FileGrants. It gives out a 32-character token for an existing folder inside a PathScope,
 * and later turns a token and path segments into a file path only if the result, after links are
 * followed, stays below that folder. The tests also cover eviction of the oldest grant and
 * openReadable, which opens regular files only.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "file_grants.hpp"
#include "temp_folder.hpp"

namespace zarvok {
namespace {
namespace fs = std::filesystem;
using testing::TempFolder;

// home/ is allowed and holds the project; home/other and outside/ hold what the project must not reach.
class FileGrantsTest : public ::testing::Test {
 protected:
  // The links test escapes. to-other points into home/other, which is in scope but outside the
  // project; to-outside leaves the scope; relative-out resolves from assets to home/other;
  // inside-link stays within the project.
  void SetUp() override {
    root.write("home/project/assets/images/bg.png", "png");
    root.write("home/project/assets/a b.txt", "spaced");
    root.write("home/other/secret.txt", "s");
    root.write("outside/secret.txt", "s");
    fs::create_symlink(root / "home/other/secret.txt", root / "home/project/assets/to-other");
    fs::create_symlink(root / "outside/secret.txt", root / "home/project/assets/to-outside");
    fs::create_directory_symlink("../../other", root / "home/project/assets/relative-out");
    fs::create_symlink("images/bg.png", root / "home/project/assets/inside-link");
  }
  std::string project() const { return (root / "home/project").string(); }

  TempFolder root;
  // scope is declared before grants so it exists when grants is built from it.
  PathScope scope{{root / "home"}};
  FileGrants grants{scope};
};

TEST_F(FileGrantsTest, ResolvesFilesBelowTheGrantedFolder) {
  auto token = grants.grant(project());
  ASSERT_TRUE(token) << token.error().message;
  EXPECT_EQ(token->size(), 32u);
  // For a link that stays inside, the resolved path is the link's target, not the link itself.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"assets", "images", "bg.png"}, "home/project/assets/images/bg.png"},
      {{"assets", "a b.txt"}, "home/project/assets/a b.txt"},
      {{"assets", "inside-link"}, "home/project/assets/images/bg.png"},  // a link that stays inside
  };
  for (const auto& [segments, expected] : cases) {
    auto resolved = grants.resolve(*token, segments);
    ASSERT_TRUE(resolved) << expected << ": " << resolved.error().message;
    EXPECT_EQ(*resolved, root / expected);
  }
  // The same folder keeps its token; spelled differently too.
  EXPECT_EQ(*grants.grant(project() + "/assets/.."), *token);
}

TEST_F(FileGrantsTest, RefusesWhatLeavesTheFolderOrLacksTheToken) {
  auto token = grants.grant(project());
  ASSERT_TRUE(token);
  // The list includes a single segment holding slashes and an empty segment list; both must be
  // refused.
  const std::vector<std::string> refused[] = {
      {"..", "other", "secret.txt"},
      {"assets", "..", "..", "other", "secret.txt"},
      {"assets", "to-other"},         // link to a permitted folder, but outside the project
      {"assets", "to-outside"},       // link out of every permitted folder
      {"assets", "relative-out", "secret.txt"},
      {"assets/../../other/secret.txt"},
      {},
  };
  for (const auto& segments : refused) {
    auto resolved = grants.resolve(*token, segments);
    EXPECT_FALSE(resolved) << (segments.empty() ? "(none)" : segments.back()) << " -> " << resolved->string();
  }
  // The first character is flipped between 'a' and 'b', so wrong always differs from the real
  // token.
  std::string wrong = *token;
  wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
  // Altered, empty, halved and lengthened tokens are all refused with the Refused kind, not
  // NotFound.
  for (const std::string& badToken : {wrong, std::string(), token->substr(0, 16), *token + "0"}) {
    auto resolved = grants.resolve(badToken, {"assets", "images", "bg.png"});
    ASSERT_FALSE(resolved) << badToken;
    EXPECT_EQ(resolved.error().kind, Error::Kind::Refused);
  }
}

// An outside folder is refused even when reached through ".." from inside. A missing folder is
// NotFound, and a file is not granted.
TEST_F(FileGrantsTest, GrantsOnlyPermittedExistingFolders) {
  EXPECT_EQ(grants.grant((root / "outside").string()).error().kind, Error::Kind::Refused);
  EXPECT_EQ(grants.grant((root / "home/project/../../outside").string()).error().kind, Error::Kind::Refused);
  EXPECT_EQ(grants.grant((root / "home/missing").string()).error().kind, Error::Kind::NotFound);
  EXPECT_FALSE(grants.grant((root / "home/project/assets/a b.txt").string()));
}

TEST_F(FileGrantsTest, TheOldestGrantGoesWhenThereAreTooMany) {
  std::vector<std::string> tokens;
  // kMaxGrants + 1 grants: only the first is evicted, while the second and the newest still
  // resolve.
  for (std::size_t i = 0; i <= FileGrants::kMaxGrants; ++i) {
    const auto folder = root / "home" / ("p" + std::to_string(i));
    root.write("home/p" + std::to_string(i) + "/f.txt", "x");
    auto token = grants.grant(folder.string());
    ASSERT_TRUE(token);
    tokens.push_back(*token);
  }
  EXPECT_FALSE(grants.resolve(tokens.front(), {"f.txt"}));
  EXPECT_TRUE(grants.resolve(tokens[1], {"f.txt"}));
  EXPECT_TRUE(grants.resolve(tokens.back(), {"f.txt"}));
}

TEST_F(FileGrantsTest, OpensRegularFilesOnly) {
  auto file = openReadable(root / "home/project/assets/a b.txt");
  ASSERT_TRUE(file) << file.error().message;
  EXPECT_EQ(file->size(), 6u);
  char buffer[16] = {};
  EXPECT_EQ(::read(file->fd(), buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "spaced");

  EXPECT_EQ(openReadable(root / "home/project/missing.png").error().kind, Error::Kind::NotFound);
  EXPECT_EQ(openReadable(root / "home/project/assets").error().kind, Error::Kind::Invalid);
  // The FIFO has no writer, so a plain blocking open for reading would wait; openReadable must
  // return Invalid without blocking.
  ASSERT_EQ(::mkfifo((root / "home/pipe").c_str(), 0600), 0);
  EXPECT_EQ(openReadable(root / "home/pipe").error().kind, Error::Kind::Invalid);  // and does not hang
}

}  // namespace
}  // namespace zarvok
