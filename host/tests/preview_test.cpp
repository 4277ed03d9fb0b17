/*
 * Starts the game preview on a loopback port through startGamePreview and probes it with raw HTTP,
 * so encoded dots, double slashes and ranges reach the server unchanged. Each test builds a small
 * game folder beside a secret file, starts the preview through the shared PreviewState and checks
 * statuses, headers and bodies. TearDown stops whatever is still running. The last test drives
 * StaticServer directly to check that stop() closes idle keep-alive connections.
 */
#include <gtest/gtest.h>

#include "http_probe.hpp"
#include "preview.hpp"
#include "temp_folder.hpp"

namespace zarvok {
namespace {
namespace fs = std::filesystem;
using testing::accepts;
using testing::request;
using testing::TempFolder;

// A built game as the preview serves it, inside a folder the scope allows, beside a secret it must
// never hand out.
class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root.write("game/index.html", "<!doctype html><title>game</title>");
    root.write("game/assets/scenes/intro.js", "export default {}");
    root.write("game/assets/audio/theme.ogg", "OggS0123456789");
    root.write("game/extras/index.html", "extras");
    root.write("game/empty-folder/readme.txt", "no index here");
    root.write("secret.txt", "top secret");
    // leak.txt lies inside the game folder but links to the secret, so NeverLeavesTheGameFolder
    // can check that a path is judged after its links are followed.
    fs::create_symlink(root / "secret.txt", root / "game/leak.txt");
  }
  void TearDown() override { stopGamePreview(state); }

  // Returns 0 when the start fails, which the callers' ASSERT_GT turns into a stopped test.
  std::uint16_t start(const fs::path& dir) {
    auto port = startGamePreview(state, dir.string(), scope);
    EXPECT_TRUE(port) << (port ? "" : port.error().message);
    return port ? static_cast<std::uint16_t>(*port) : 0;
  }

  TempFolder root;
  // The scope allows the whole temporary root, secret included, so refusals in these tests come
  // from the preview keeping to its game folder, not from the scope.
  PathScope scope{{root.path()}};
  PreviewState state;
};

TEST_F(PreviewTest, ServesTheGameFolder) {
  const auto port = start(root / "game");
  ASSERT_GT(port, 0);

  const auto index = request(port, "/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_EQ(index->body, "<!doctype html><title>game</title>");
  EXPECT_EQ(index->header("content-type"), "text/html; charset=utf-8");

  const auto scene = request(port, "/assets/scenes/intro.js");
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->status, 200);
  EXPECT_EQ(scene->header("content-type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(scene->body, "export default {}");

  const auto head = request(port, "/assets/audio/theme.ogg", "HEAD");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->header("content-type"), "audio/ogg");
  // 14 is the length of the audio file's content, 4 + 10 bytes; HEAD reports it but sends no body.
  EXPECT_EQ(head->header("content-length"), "14");
  EXPECT_EQ(head->body, "");

  const auto subIndex = request(port, "/extras/");
  ASSERT_TRUE(subIndex);
  EXPECT_EQ(subIndex->body, "extras");
  EXPECT_EQ(request(port, "/missing.png")->status, 404);
  EXPECT_EQ(request(port, "/missing.png")->body, "");
  EXPECT_EQ(request(port, "/", "POST")->status, 405);
}

TEST_F(PreviewTest, RedirectsFoldersToTheirSlashForm) {
  const auto port = start(root / "game");
  const auto redirect = request(port, "/extras?lang=en");
  ASSERT_TRUE(redirect);
  EXPECT_EQ(redirect->status, 301);
  EXPECT_EQ(redirect->header("location"), "/extras/?lang=en");
  EXPECT_EQ(request(port, "/empty-folder")->status, 404);  // no index.html: nothing to redirect to
  // A path that looks like another host after the redirect stays on this server.
  EXPECT_EQ(request(port, "//extras")->header("location"), "/extras/");
}

TEST_F(PreviewTest, NeverLeavesTheGameFolder) {
  const auto port = start(root / "game");
  for (const std::string& target : std::vector<std::string>{"/../secret.txt", "/assets/../../secret.txt", "/%2e%2e/secret.txt",
                                   "/%2E%2E%2Fsecret.txt", "/..%2fsecret.txt", "/assets/%2e%2e/%2e%2e/secret.txt",
                                   "/..%5csecret.txt", "/leak.txt", "/" + (root / "secret.txt").string().substr(1)}) {
    auto reply = request(port, target);
    ASSERT_TRUE(reply) << target;
    EXPECT_EQ(reply->status, 404) << target;
    EXPECT_EQ(reply->body.find("top secret"), std::string::npos) << target;
  }
}

TEST_F(PreviewTest, KeepsServingTheFolderItStartedWithWhenItIsSwappedForALink) {
  TempFolder outside;
  outside.write("index.html", "outside index");
  outside.write("hostname", "outside secret");
  const auto port = start(root / "game");
  ASSERT_EQ(request(port, "/")->body, "<!doctype html><title>game</title>");

  // Each round moves the real game aside and puts a link to another folder under its name, then
  // restores it so the next round and TearDown find the game again.
  for (const fs::path& elsewhere : {outside.path(), fs::path("/etc")}) {
    fs::rename(root / "game", root / "game-moved");
    fs::create_directory_symlink(elsewhere, root / "game");
    for (const char* target : {"/hostname", "/passwd", "/index.html"}) {
      const auto reply = request(port, target);
      ASSERT_TRUE(reply) << elsewhere << target;
      EXPECT_EQ(reply->body.find("outside"), std::string::npos) << elsewhere << target;
      // /index.html may still be answered from the moved game, so for it only the absence of
      // outside content is checked.
      if (std::string(target) != "/index.html") EXPECT_EQ(reply->status, 404) << elsewhere << target;
    }
    // Still the game: the server holds the folder itself, not its name.
    EXPECT_EQ(request(port, "/")->body, "<!doctype html><title>game</title>") << elsewhere;
    fs::remove(root / "game");
    fs::rename(root / "game-moved", root / "game");
  }
}

TEST_F(PreviewTest, FollowsLinksThatStayInsideTheGame) {
  fs::create_symlink("assets/scenes/intro.js", root / "game/alias.js");
  // up points at the temporary root, outside the game, so anything reached through it must be
  // refused.
  fs::create_directory_symlink(root.path(), root / "game/up");
  const auto port = start(root / "game");
  EXPECT_EQ(request(port, "/alias.js")->body, "export default {}");
  EXPECT_EQ(request(port, "/up/secret.txt")->status, 404);
  // Expected 404 even though this path lands on the game's own index, because it goes through a
  // link that leaves the game.
  EXPECT_EQ(request(port, "/up/game/index.html")->status, 404);
}

TEST_F(PreviewTest, AnswersByteRanges) {
  const auto port = start(root / "game");
  struct Case {
    const char* range;
    int status;
    const char* body;
    const char* contentRange;
  };
  // The file has 14 bytes. A suffix range of -2 means the last two, 12-13, and a start at 14 is
  // past the end, so it gets 416 with the total size. A reversed range is ignored and the whole
  // file comes back with 200.
  const Case cases[] = {
      {"bytes=0-3", 206, "OggS", "bytes 0-3/14"},
      {"bytes=10-", 206, "6789", "bytes 10-13/14"},
      {"bytes=-2", 206, "89", "bytes 12-13/14"},
      {"bytes=14-", 416, "", "bytes */14"},
      {"bytes=3-1", 200, "OggS0123456789", ""},
  };
  for (const auto& c : cases) {
    auto reply = request(port, "/assets/audio/theme.ogg", "GET", std::string("Range: ") + c.range + "\r\n");
    ASSERT_TRUE(reply) << c.range;
    EXPECT_EQ(reply->status, c.status) << c.range;
    EXPECT_EQ(reply->body, c.body) << c.range;
    // An empty contentRange means the header is not checked.
    if (*c.contentRange) EXPECT_EQ(reply->header("content-range"), c.contentRange) << c.range;
  }
}

TEST_F(PreviewTest, MissingOrForbiddenFolderAnswers404ToEverything) {
  // A missing folder and one outside the scope still give a running server, which then answers 404
  // to every target.
  for (const auto& dir : {root / "no-such-game", fs::path("/etc")}) {
    const auto port = start(dir);
    ASSERT_GT(port, 0) << dir;
    for (const char* target : {"/", "/index.html", "/hostname", "/passwd"}) {
      EXPECT_EQ(request(port, target)->status, 404) << dir << target;
    }
  }
}

TEST_F(PreviewTest, ANewStartReplacesTheRunningServer) {
  const auto first = start(root / "game");
  const auto second = start(root / "game");
  // A second start shuts the first server down, so its port no longer accepts connections.
  EXPECT_NE(first, second);
  EXPECT_FALSE(accepts(first));
  EXPECT_EQ(request(second, "/")->status, 200);

  stopGamePreview(state);
  EXPECT_FALSE(accepts(second));
  stopGamePreview(state);  // nothing running: still fine
}

TEST(StaticServerStop, ClosesOpenConnectionsInsteadOfWaitingForThem) {
  TempFolder folder;
  folder.write("index.html", "x");
  auto listener = openLoopbackListener();
  ASSERT_TRUE(listener.ok()) << listener.error;
  StaticServer::Options options;
  options.keepAliveMs = 3'600'000;  // idle connections would keep a waiting stop() busy for an hour
  auto server = StaticServer::start(listener.listener, folder.path(), options);
  // Left open with nothing sent, so only a stop that closes connections itself can finish
  // promptly.
  const int idle = testing::connectLoopback(server->port());
  ASSERT_GE(idle, 0);
  ASSERT_EQ(request(server->port(), "/")->status, 200);  // the server is serving while `idle` waits

  server->stop();
  char byte;
  EXPECT_EQ(::recv(idle, &byte, 1, 0), 0);  // closed by the server
  ::close(idle);
  EXPECT_FALSE(accepts(listener.listener.port));
}

}  // namespace
}  // namespace zarvok
