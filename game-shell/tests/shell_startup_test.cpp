/*
 * Tests runShell through a FakePlatform that records alerts and the window request and, inside
 * runWindow, fetches "/" from the shell's own server while it still runs. Each test unpacks a game
 * into a temporary folder and points the fake executable there. The tests then check the base
 * folder, the no-game failure, the served page and storage folders, the port kept between runs and
 * its fallback, and how gameIdentity separates games.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

#include "http_probe.hpp"
#include "shell_startup.hpp"
#include "temp_folder.hpp"
#include "zarvok/native/static_server.hpp"

namespace zarvok::shell {
namespace {

namespace fs = std::filesystem;

// Records what the start-up asked of the platform; its window fetches the page from the shell's own
// server while it is "open", as the web view would.
struct FakePlatform final : ShellPlatform {
  // Unset means the system could not tell, so the base folder is ".".
  std::optional<fs::path> executable;
  // Made-up roots; they only appear in the expected paths.
  fs::path data = "/data-home";
  fs::path cache = "/cache-home";
  std::vector<std::string> alerts;
  // Empty until runWindow is called; tests use it to see whether a window was asked for.
  std::optional<WindowRequest> shown;
  // The reply to the fetch made while the window was "open".
  std::optional<zarvok::testing::HttpReply> page;
  // What runWindow returns, and so what runShell returns when start-up succeeds.
  int windowStatus = 0;

  std::optional<fs::path> executablePath() override { return executable; }
  void showAlert(const std::string& message) override { alerts.push_back(message); }
  fs::path userDataFolder() override { return data; }
  fs::path userCacheFolder() override { return cache; }
  int runWindow(const WindowRequest& request) override {
    shown = request;
    // The url ends in ":PORT/"; stoi reads the digits after the last colon and stops at the slash.
    const auto port = static_cast<std::uint16_t>(std::stoi(request.url.substr(request.url.rfind(':') + 1)));
    // Done here because runShell stops the server once runWindow returns.
    page = zarvok::testing::request(port, "/");
    return windowStatus;
  }
};

// Runs with another working folder, as a double-click or a launcher script would start it.
class ElsewhereCwd {
 public:
  // Switches the process's working folder for one scope and restores it in the destructor, even
  // when a failed ASSERT ends the test early.
  explicit ElsewhereCwd(const fs::path& where) : before_(fs::current_path()) { fs::current_path(where); }
  ~ElsewhereCwd() { fs::current_path(before_); }

 private:
  fs::path before_;
};

TEST(ShellBaseFolder, IsTheExecutablesFolderOrTheWorkingFolder) {
  const struct {
    std::optional<fs::path> executable;
    fs::path expected;
  } cases[] = {
      {fs::path("/opt/games/night/ZarvokPlayer"), "/opt/games/night"},
      {fs::path("/ZarvokPlayer"), "/"},
      {fs::path("relative/dir/ZarvokPlayer"), "relative/dir"},
      {fs::path("ZarvokPlayer"), "."},  // no parent
      {fs::path(), "."},
      {std::nullopt, "."},
  };
  for (const auto& c : cases) {
    // Prints the path, or "(unknown)" for the nullopt row, with a failing case.
    EXPECT_EQ(resolveBaseFolder(c.executable), c.expected) << (c.executable ? c.executable->string() : "(unknown)");
  }
}

TEST(ShellStartup, WithoutAGameFolderFailsWithTheMessageAndStatusOne) {
  testing::TempFolder folder;
  folder.write("shell.config.json", R"({"title":"T"})");
  folder.write("game/main.js", "");  // a game folder, but no index.html in it
  // With false the executable sits in an empty folder; with true it sits in one that has game/ but
  // no index.html. Both must fail the same way.
  for (const bool hasGameFolder : {false, true}) {
    testing::TempFolder elsewhere;
    const auto base = hasGameFolder ? folder.path() : elsewhere.path();
    FakePlatform platform;
    platform.executable = base / "ZarvokPlayer";
    std::ostringstream errors;
    EXPECT_EQ(runShell(platform, errors), 1);
    // The message plus the line feed that showFatalError adds, and nothing else.
    EXPECT_EQ(errors.str(),
              "Couldn't find a 'game' folder with index.html next to this app. Make sure ZarvokPlayer stays in the "
              "same folder it was unzipped into.\n");
    EXPECT_EQ(platform.alerts, std::vector<std::string>{kNoGameMessage});
    EXPECT_FALSE(platform.shown) << "no window after a fatal error";
  }
}

TEST(ShellStartup, ServesTheGameNextToTheExecutableFromAnotherWorkingFolder) {
  testing::TempFolder unpacked;
  unpacked.write("game/index.html", "<title>the game page</title>");
  unpacked.write("game/meta.json", R"({"project":{"name":"The Long Night","author":"A. Writer"}})");
  unpacked.write("shell.config.json", "{\n  \"title\": \"The Long Night\",\n  \"width\": 1280.5,\n  \"height\": 720\n}");
  // A decoy in the working folder: it must not be the one served.
  testing::TempFolder cwd;
  // If the base folder came from the working folder, this page would be served and the body check
  // below would fail.
  cwd.write("game/index.html", "<title>wrong folder</title>");
  ElsewhereCwd inside(cwd.path());

  FakePlatform platform;
  platform.executable = unpacked / "ZarvokPlayer";
  platform.windowStatus = 0;
  std::ostringstream errors;
  EXPECT_EQ(runShell(platform, errors), 0);
  ASSERT_TRUE(platform.shown);
  EXPECT_EQ(platform.shown->label, "main");
  EXPECT_EQ(platform.shown->title, "The Long Night");
  // The size reaches the platform unrounded; rounding is left to the platform layer.
  EXPECT_EQ(platform.shown->width, 1280.5);
  EXPECT_EQ(platform.shown->height, 720);
  EXPECT_TRUE(platform.shown->url.starts_with("http://127.0.0.1:")) << platform.shown->url;
  ASSERT_TRUE(platform.page);
  EXPECT_EQ(platform.page->status, 200);
  EXPECT_EQ(platform.page->body, "<title>the game page</title>");
  EXPECT_TRUE(platform.alerts.empty());
  const auto identity = gameIdentity(unpacked.path());
  // The storage folders come from the same identity the shell derives, under the fake roots.
  EXPECT_EQ(platform.shown->dataFolder, fs::path("/data-home/zarvok-player") / identity.folderName);
  EXPECT_EQ(platform.shown->cacheFolder, fs::path("/cache-home/zarvok-player") / identity.folderName);

  // Closed: the server is gone with the window.
  const auto port = static_cast<std::uint16_t>(std::stoi(platform.shown->url.substr(platform.shown->url.rfind(':') + 1)));
  // runShell has returned, and the server was stopped after the window closed.
  EXPECT_FALSE(zarvok::testing::accepts(port));
}

TEST(ShellStartup, KeepsItsPortFromRunToRunAndFallsBackWhenItIsTaken) {
  testing::TempFolder unpacked;
  unpacked.write("game/index.html", "page");
  unpacked.write("game/meta.json", R"({"project":{"name":"Port Keeper"}})");
  FakePlatform first, second, third;
  for (auto* p : {&first, &second, &third}) p->executable = unpacked / "ZarvokPlayer";
  std::ostringstream errors;
  // The two runs share one errors stream; neither should need the fallback.
  ASSERT_EQ(runShell(first, errors), 0);
  ASSERT_EQ(runShell(second, errors), 0);
  // The same url means the same port, so the same origin and the same saves.
  EXPECT_EQ(first.shown->url, second.shown->url);
  EXPECT_EQ(first.shown->url, "http://127.0.0.1:" + std::to_string(gameIdentity(unpacked.path()).preferredPort) + "/");

  // Something else holds the port: the game still starts, on another one, and says so.
  auto holder = zarvok::openLoopbackListener(gameIdentity(unpacked.path()).preferredPort);
  // The listener stays open through the third run so the preferred port is busy.
  ASSERT_TRUE(holder.ok()) << holder.error;
  std::ostringstream warned;
  EXPECT_EQ(runShell(third, warned), 0);
  ::close(holder.listener.fd);
  ASSERT_TRUE(third.page);
  EXPECT_EQ(third.page->body, "page");
  // The third run got a different port from the first run's.
  EXPECT_NE(third.shown->url, first.shown->url);
  // The warning runShell writes before it falls back.
  EXPECT_NE(warned.str().find("is in use"), std::string::npos) << warned.str();
}

TEST(ShellGameIdentity, SeparatesGamesAndSurvivesUpdatesAndMoves) {
  testing::TempFolder a1, a2, b, c, nameless1, nameless2, broken;
  a1.write("game/meta.json", R"({"project":{"name":"Alpha","author":"Ann","version":"1.0.0"}})");
  a2.write("game/meta.json", R"({"project":{"name":"Alpha","author":"Ann","version":"2.0.0"}})");
  b.write("game/meta.json", R"({"project":{"name":"Alpha","author":"Bob"}})");
  c.write("game/meta.json", R"({"project":{"name":"Beta","author":"Ann"}})");
  // An empty name counts as none, so this folder is told apart by its path, as nameless2 (no
  // meta.json) and broken (unparsable JSON) are.
  nameless1.write("game/meta.json", R"({"project":{"name":""}})");
  broken.write("game/meta.json", "{not json");

  const auto idA1 = gameIdentity(a1.path());
  // Another build (new version, another folder) of the same game keeps its saves.
  EXPECT_EQ(idA1.folderName, gameIdentity(a2.path()).folderName);
  EXPECT_EQ(idA1.preferredPort, gameIdentity(a2.path()).preferredPort);
  EXPECT_TRUE(idA1.folderName.starts_with("alpha-")) << idA1.folderName;

  std::set<std::string> folders;
  // b differs only in author and c only in name; the three nameless ones differ only in where they
  // lie.
  for (const auto* f : {&a1, &b, &c, &nameless1, &nameless2, &broken}) folders.insert(gameIdentity(f->path()).folderName);
  EXPECT_EQ(folders.size(), 6u) << "every other game has a storage folder of its own";

  for (const auto& name : folders) {
    // Slug and hex digits use only lower-case letters, digits and dashes.
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos) << name;
    // At most 32 slug characters, one dash and 16 hex digits.
    EXPECT_LE(name.size(), 32u + 1 + 16);
  }
  const auto port = gameIdentity(a1.path()).preferredPort;
  // Within kFirstGamePort up to kFirstGamePort plus kGamePortCount.
  EXPECT_GE(port, 20000);
  EXPECT_LT(port, 30000);
}

}  // namespace
}  // namespace zarvok::shell
