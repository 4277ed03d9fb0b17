/*
 * Drives Bridge end to end: each test sends a named command with JSON arguments through invoke,
 * then drains FakePlatform's main-thread queue until the answer callback has fired, because
 * answers arrive through runOnMain. File commands act on a real TempFolder that is also the only
 * allowed folder, so a refusal can be checked on disk and in what FakePlatform recorded. Beside
 * invoke, the tests cover the raw byte calls, streamed writes and the preview server, which report
 * through Status or Expected callbacks instead of a JSON payload.
 */
#include <gtest/gtest.h>

#include "bridge.hpp"
#include "fake_platform.hpp"
#include "http_probe.hpp"
#include "temp_folder.hpp"

namespace zarvok {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;
using testing::FakePlatform;
using testing::readFile;
using testing::TempFolder;

// One command's answer: on success the payload is JSON text, on refusal it is an error message.
// value() parses the payload, so it is only meant for answers known to hold JSON.
struct Answer {
  bool ok = false;
  std::string payload;
  json value() const { return json::parse(payload); }
};

class BridgeTest : public ::testing::Test {
 protected:
  // The answer callback only stores the result; draining runs queued tasks until that happens. If
  // the wait times out, the failure names the command and a default Answer is returned, with ok
  // false and an empty payload. Arguments default to an empty object, which is how commands
  // without arguments are sent.
  Answer call(const std::string& command, json args = json::object()) {
    std::optional<Answer> answer;
    bridge.invoke(command, args, [&](bool ok, std::string payload) { answer = Answer{ok, std::move(payload)}; });
    EXPECT_TRUE(platform.drainUntil([&] { return answer.has_value(); })) << command;
    return answer.value_or(Answer{});
  }
  // Absolute path below the scope folder, in the form the frontend sends; at("") yields the folder
  // itself with a trailing separator.
  std::string at(const std::string& relative) { return (home / relative).string(); }

  // Declaration order matters: home and platform are built before bridge, which receives both, and
  // are destroyed after it, so the bridge is gone before its folder is deleted.
  TempFolder home;
  FakePlatform platform;
  // home is the only allowed folder and is also passed again as the second field; path.tempDir and
  // path.documentDir both answer with it.
  Bridge bridge{platform, BridgeConfig{{home.path()}, home.path(), 2, {}}};
};

// Each step is checked against the disk as well as against the command's own answer.
TEST_F(BridgeTest, FileCommandsWorkOnRealFilesInsideTheScope) {
  ASSERT_TRUE(call("fs.mkdir", {{"path", at("p/assets")}, {"recursive", true}}).ok);
  ASSERT_TRUE(call("fs.writeTextFile", {{"path", at("p/project.json")}, {"text", "{\"v\":\"é\"}"}}).ok);
  EXPECT_EQ(readFile(home / "p/project.json"), "{\"v\":\"é\"}");
  EXPECT_EQ(call("fs.readTextFile", {{"path", at("p/project.json")}}).value(), "{\"v\":\"é\"}");
  EXPECT_EQ(call("fs.exists", {{"path", at("p/project.json")}}).value(), true);
  EXPECT_EQ(call("fs.exists", {{"path", at("p/nothing")}}).value(), false);

  const auto listing = call("fs.readDir", {{"path", at("p")}}).value();
  // The test relies on the assets folder coming before project.json in the listing.
  ASSERT_EQ(listing.size(), 2u);
  EXPECT_EQ(listing[0]["name"], "assets");
  EXPECT_EQ(listing[0]["isDirectory"], true);
  EXPECT_EQ(listing[1]["size"], 10);  // bytes, "é" is two
  EXPECT_TRUE(listing[1]["mtime"].is_number_integer());
  const auto stat = call("fs.stat", {{"path", at("p/project.json")}}).value();
  EXPECT_EQ(stat["isDirectory"], false);
  // stat and readDir must report the same mtime for the same file.
  EXPECT_EQ(stat["mtime"], listing[1]["mtime"]);

  // rename moves a whole folder, contents included.
  ASSERT_TRUE(call("fs.rename", {{"oldPath", at("p")}, {"newPath", at("q")}}).ok);
  EXPECT_TRUE(fs::exists(home / "q/project.json"));
  ASSERT_TRUE(call("fs.remove", {{"path", at("q")}}).ok);  // recursive unless told otherwise
  EXPECT_FALSE(fs::exists(home / "q"));
}

// Each entry must be refused with a message. The list covers paths outside home or climbing out of
// it with "..", removal of the scope root itself, and commands outside the allowed set. It also
// covers URLs with other schemes or a line break, and windows other than game-preview or preview
// URLs not on 127.0.0.1. The rest are dialog texts that are too long (titles of 201, labels of 41
// characters), hold path parts, line breaks or control bytes, have the wrong type, or bad filters.
TEST_F(BridgeTest, RefusesWhatIsNotPermitted) {
  const std::pair<std::string, json> refused[] = {
      {"fs.readTextFile", {{"path", "/etc/hostname"}}},
      {"fs.writeTextFile", {{"path", at("../evil.txt")}, {"text", "x"}}},
      {"fs.rename", {{"oldPath", at("a")}, {"newPath", "/etc/a"}}},
      {"fs.remove", {{"path", home.path().string()}}},
      {"fs.copyFile", {{"from", at("a")}, {"to", at("b")}}},
      {"fs.watch", {{"path", at("")}}},
      {"opener.openUrl", {{"url", "javascript:alert(1)"}}},
      {"opener.openUrl", {{"url", "file:///etc/passwd"}}},
      {"opener.openUrl", {{"url", "https://example.org/\nx"}}},
      {"opener.revealItemInDir", {{"path", "/etc/hostname"}}},
      {"window.create", {{"label", "main"}, {"url", "http://127.0.0.1:1/"}}},
      {"window.create", {{"label", "game-preview"}, {"url", "https://example.org/"}}},
      {"window.create", {{"label", "game-preview"}, {"url", "http://127.0.0.1.evil.org/"}}},
      {"window.close", {{"label", "main"}}},
      {"window.setSize", {{"label", "main"}, {"width", 10}}},
      {"dialog.save", {{"defaultName", "../evil.zv-pack"}}},
      {"dialog.save", {{"defaultName", "a\nb"}}},
      {"dialog.save", {{"filters", "zv-pack"}}},
      {"dialog.save", {{"filters", json::array({{{"name", "Pack"}, {"extensions", {"*"}}}})}}},
      {"dialog.save", {{"filters", json::array({{{"name", "Pack"}, {"extensions", json::array()}}})}}},
      {"dialog.open", {{"directory", true}, {"title", std::string(201, 'x')}}},
      {"dialog.open", {{"directory", true}, {"title", "Choose\nwhere"}}},
      {"dialog.open", {{"directory", true}, {"acceptLabel", std::string(41, 'x')}}},
      {"dialog.open", {{"directory", true}, {"acceptLabel", "Sel\x1b[0mect"}}},
      {"dialog.open", {{"directory", true}, {"acceptLabel", 7}}},
  };
  // A refusal must come back as ok false with text, not as a missing callback, which would fail
  // the drain instead.
  for (const auto& [command, args] : refused) {
    const auto answer = call(command, args);
    EXPECT_FALSE(answer.ok) << command << " " << args.dump();
    EXPECT_FALSE(answer.payload.empty()) << command;
  }
  // Refusal messages have exact, stable wording that the frontend can show.
  EXPECT_EQ(call("fs.readTextFile", {{"path", "/etc/hostname"}}).payload, "path not allowed: /etc/hostname");
  EXPECT_EQ(call("fs.copyFile").payload, "command not allowed: fs.copyFile");
  EXPECT_EQ(call("fs.exists", {{"path", 3}}).payload, "invalid argument: path must be a string");
  // Nothing refused reached the toolkit, the main window is still open, and the attempted removal
  // of the scope root left it in place.
  EXPECT_TRUE(platform.opened.empty());
  EXPECT_TRUE(platform.revealed.empty());
  EXPECT_TRUE(platform.saves.empty());
  EXPECT_TRUE(platform.picks.empty());
  EXPECT_EQ(platform.windows.count("main"), 1u);
  EXPECT_TRUE(fs::exists(home.path()));
}

TEST_F(BridgeTest, PlatformCommandsReachTheToolkit) {
  // Both the https URL and the mailto URL with an upper-case scheme are accepted, and both are
  // passed on unchanged and in order.
  EXPECT_TRUE(call("opener.openUrl", {{"url", "https://example.org/docs"}}).ok);
  EXPECT_TRUE(call("opener.openUrl", {{"url", "MAILTO:team@example.org"}}).ok);
  EXPECT_EQ(platform.opened, (std::vector<std::string>{"https://example.org/docs", "MAILTO:team@example.org"}));

  // FakePlatform answers a pick with pickResult, so the test sets it before the call. With one
  // path picked the answer is that path as a string; with none it is null.
  platform.pickResult = {at("chosen")};
  EXPECT_EQ(call("dialog.open", {{"directory", true}, {"multiple", false}}).value(), at("chosen"));
  platform.pickResult = {};
  EXPECT_EQ(call("dialog.open", {{"directory", true}}).value(), nullptr);
  EXPECT_TRUE(platform.picks.front().directory);
  // An accept label that is not given reaches the toolkit as an empty string.
  EXPECT_EQ(platform.picks.front().acceptLabel, "");

  // The editor names the chooser's purpose and its button in the author's language.
  const json where = {{"directory", true}, {"title", "Choisissez où créer le projet"}, {"acceptLabel", "Sélectionner"}};
  EXPECT_EQ(call("dialog.open", where).value(), nullptr);
  // Three picks are recorded so far: the two above and this one.
  ASSERT_EQ(platform.picks.size(), 3u);
  EXPECT_EQ(platform.picks.back().title, "Choisissez où créer le projet");
  EXPECT_EQ(platform.picks.back().acceptLabel, "Sélectionner");

  // The filter's bare extension "zv-pack" must reach the toolkit as the pattern "*.zv-pack".
  platform.saveResult = at("Packs/UI Kit.zv-pack");
  const json save = {{"title", "Save Pack"},
                     {"defaultName", "UI Kit.zv-pack"},
                     {"filters", json::array({{{"name", "Zarvok Pack"}, {"extensions", {"zv-pack"}}}})}};
  EXPECT_EQ(call("dialog.save", save).value(), at("Packs/UI Kit.zv-pack"));
  platform.saveResult.clear();
  // dialog.save with no arguments is accepted, and an empty saveResult becomes a null answer.
  EXPECT_EQ(call("dialog.save").value(), nullptr);
  ASSERT_EQ(platform.saves.size(), 2u);
  EXPECT_EQ(platform.saves[0].defaultName, "UI Kit.zv-pack");
  ASSERT_EQ(platform.saves[0].filters.size(), 1u);
  EXPECT_EQ(platform.saves[0].filters[0].name, "Zarvok Pack");
  EXPECT_EQ(platform.saves[0].filters[0].patterns, std::vector<std::string>{"*.zv-pack"});

  // FakePlatform records title + ": " + message, so the expected text shows that the bridge
  // supplies the title "Project Zarvok" itself.
  EXPECT_TRUE(call("dialog.message", {{"message", "Saved"}}).ok);
  EXPECT_EQ(platform.messages, std::vector<std::string>{"Project Zarvok: Saved"});

  const json preview = {{"label", "game-preview"}, {"url", "http://127.0.0.1:4321/"}, {"title", "Preview"},
                        {"width", 1280}, {"height", 720}};
  EXPECT_TRUE(call("window.create", preview).ok);
  EXPECT_EQ(call("window.getByLabel", {{"label", "game-preview"}}).value(),
            (json{{"label", "game-preview"}, {"title", "Preview"}}));
  EXPECT_TRUE(call("window.close", {{"label", "game-preview"}}).ok);
  EXPECT_EQ(call("window.getByLabel", {{"label", "game-preview"}}).value(), nullptr);

  EXPECT_EQ(call("path.join", {{"paths", {"/home/a", "projects", "x.json"}}}).value(), "/home/a/projects/x.json");
  EXPECT_EQ(call("path.tempDir").value(), home.path().string());
  // without a documents folder of its own, new projects are offered the first allowed folder
  EXPECT_EQ(call("path.documentDir").value(), home.path().string());
}

// The start command answers with the port as a JSON number, and the server serves index.html for
// "/". After stop the port no longer accepts connections, and a second stop also answers null
// instead of failing.
TEST_F(BridgeTest, PreviewCommandsStartAndStopTheServer) {
  home.write("game/index.html", "hello");
  const auto started = call("start_game_preview", {{"gameDir", at("game")}});
  ASSERT_TRUE(started.ok) << started.payload;
  const auto port = started.value().get<int>();
  ASSERT_GT(port, 0);
  EXPECT_EQ(testing::request(static_cast<std::uint16_t>(port), "/")->body, "hello");
  EXPECT_EQ(call("stop_game_preview").value(), nullptr);
  EXPECT_FALSE(testing::accepts(static_cast<std::uint16_t>(port)));
  EXPECT_EQ(call("stop_game_preview").value(), nullptr);
}

// No stop command is sent here: destroying the Bridge alone must close the preview server. The
// callback stores -1 on failure, so the port check fails instead of stoi throwing on an error
// message.
TEST(BridgeLifetime, EndingTheApplicationFreesThePreviewPort) {
  TempFolder home;
  home.write("game/index.html", "hello");
  FakePlatform platform;
  std::optional<int> port;
  {
    Bridge bridge(platform, BridgeConfig{{home.path()}, home.path(), 2, {}});
    bridge.invoke("start_game_preview", {{"gameDir", (home / "game").string()}},
                  [&](bool ok, std::string payload) { port = ok ? std::stoi(payload) : -1; });
    ASSERT_TRUE(platform.drainUntil([&] { return port.has_value(); }));
    ASSERT_GT(*port, 0);
    ASSERT_TRUE(testing::accepts(static_cast<std::uint16_t>(*port)));
  }
  EXPECT_FALSE(testing::accepts(static_cast<std::uint16_t>(*port)));
}

TEST_F(BridgeTest, BytesTravelUnchangedAndUnderTheSamePermissions) {
  std::string bytes;
  // 7 and 256 share no factor, so every 256 consecutive values of i*7 hit each byte value once.
  // The 70000 bytes therefore hold every byte, zero included, about 273 times over, and exceed
  // 65536.
  for (int i = 0; i < 70000; ++i) bytes.push_back(static_cast<char>(i * 7));
  std::optional<Status> written;
  bridge.writeBytes(at("blob.bin"), bytes, [&](Status s) { written = s; });
  ASSERT_TRUE(platform.drainUntil([&] { return written.has_value(); }));
  ASSERT_TRUE(*written);
  EXPECT_EQ(readFile(home / "blob.bin"), bytes);

  std::optional<Expected<std::string>> read;
  bridge.readBytes(at("blob.bin"), [&](Expected<std::string> r) { read = std::move(r); });
  ASSERT_TRUE(platform.drainUntil([&] { return read.has_value(); }));
  ASSERT_TRUE(*read);
  EXPECT_EQ(**read, bytes);

  read.reset();
  // Raw byte reads obey the same scope as JSON commands and report the Refused kind.
  bridge.readBytes("/etc/hostname", [&](Expected<std::string> r) { read = std::move(r); });
  ASSERT_TRUE(platform.drainUntil([&] { return read.has_value(); }));
  ASSERT_FALSE(*read);
  EXPECT_EQ(read->error().kind, Error::Kind::Refused);
}

TEST_F(BridgeTest, StreamedWritesLandWholeAndStayInsideTheScope) {
  std::optional<Expected<Bridge::StreamedWrite>> begun;
  // beginWrite hands back a StreamedWrite that later appendWrite and finishWrite calls name.
  bridge.beginWrite(at("video.webm"), [&](Expected<Bridge::StreamedWrite> w) { begun = std::move(w); });
  ASSERT_TRUE(platform.drainUntil([&] { return begun.has_value(); }));
  ASSERT_TRUE(*begun);
  for (const char* piece : {"first ", "second ", "third"}) {
    std::optional<Status> appended;
    bridge.appendWrite(**begun, piece, [&](Status s) { appended = s; });
    ASSERT_TRUE(platform.drainUntil([&] { return appended.has_value(); }));
    ASSERT_TRUE(*appended);
  }
  // Appended pieces stay out of sight until finishWrite.
  EXPECT_FALSE(fs::exists(home / "video.webm"));
  std::optional<Status> finished;
  bridge.finishWrite(**begun, [&](Status s) { finished = s; });
  ASSERT_TRUE(platform.drainUntil([&] { return finished.has_value(); }));
  ASSERT_TRUE(*finished);
  EXPECT_EQ(readFile(home / "video.webm"), "first second third");

  begun.reset();
  // A streamed write outside the scope is refused when it begins, before any piece is sent.
  bridge.beginWrite("/etc/zarvok-test", [&](Expected<Bridge::StreamedWrite> w) { begun = std::move(w); });
  ASSERT_TRUE(platform.drainUntil([&] { return begun.has_value(); }));
  ASSERT_FALSE(*begun);
  EXPECT_EQ(begun->error().kind, Error::Kind::Refused);
}

TEST_F(BridgeTest, SweepsLeftoverTemporaryFilesOfAProject) {
  home.write("game/project.json", "{}");
  // Aged five minutes, the leftover is old enough to sweep. young was just written and must be
  // kept, so the count is 1.
  const auto leftover = home.write("game/assets/.bg.png.0badf00d.zarvok-tmp", "half");
  fs::last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::minutes(5));
  const auto young = home.write("game/.project.json.12345678.zarvok-tmp", "being written");

  const auto swept = call("fs.sweepTemporaryFiles", {{"path", at("game")}});
  ASSERT_TRUE(swept.ok) << swept.payload;
  EXPECT_EQ(swept.value(), 1);
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(young));

  // The sweep only takes an existing folder inside the scope; a file or a missing path is refused.
  EXPECT_EQ(call("fs.sweepTemporaryFiles", {{"path", "/etc"}}).payload, "path not allowed: /etc");
  EXPECT_FALSE(call("fs.sweepTemporaryFiles", {{"path", at("game/project.json")}}).ok);
  EXPECT_FALSE(call("fs.sweepTemporaryFiles", {{"path", at("missing")}}).ok);
}

}  // namespace
}  // namespace zarvok

namespace zarvok {
namespace {

// A plan names a root folder, a staged byte file and entries. Each entry is a folder, a byte range
// of the staged file, or a file below the root. Both the archive and the preview folder are built
// from the same plan.
TEST_F(BridgeTest, GameCommandsWriteArchivesAndThePreviewFolderFromCheckedPlans) {
  home.write("p/assets/a.png", "image");
  home.write("stage.bin", "<html></html>");
  // staged {0, 13} spans all 13 bytes of stage.bin.
  const json entries = {{{"name", "index.html"}, {"mode", 0100664}, {"staged", {0, 13}}},
                        {{"name", "assets/"}, {"mode", 040775}, {"folder", true}},
                        {{"name", "assets/a.png"}, {"mode", 0100664}, {"file", "assets/a.png"}}};
  const json plan = {{"root", at("p")}, {"staged", at("stage.bin")}, {"entries", entries}};

  auto archive = plan;
  archive["destination"] = at("out/game.zip");
  // The date is required and must be a number; 0 is accepted.
  archive["date"] = 0;
  const auto written = call("build.writeArchive", archive);
  ASSERT_TRUE(written.ok) << written.payload;
  EXPECT_EQ(written.value()["entries"], 3);
  EXPECT_EQ(written.value()["size"], fs::file_size(home / "out/game.zip"));
  // Once the archive is written, the progress command reads 1.0.
  EXPECT_EQ(call("build.archiveProgress").value(), 1.0);

  const auto first = call("preview.sync", plan);
  ASSERT_TRUE(first.ok) << first.payload;
  // The preview folder is placed under home, which is also the configured temporary folder.
  EXPECT_EQ(first.value()["folder"], (home / "zarvok-preview").string());
  EXPECT_EQ(readFile(home / "zarvok-preview/assets/a.png"), "image");
  // A second sync of the same plan finds both files unchanged (the folder is not counted) and
  // writes, copies, links and clones nothing.
  const auto second = call("preview.sync", plan).value();
  EXPECT_EQ(second["unchanged"], 2);
  EXPECT_EQ(second["written"].get<int>() + second["copied"].get<int>() + second["linked"].get<int>() + second["cloned"].get<int>(), 0);

  // outside the scope, or no date: refused before anything is written
  auto outside = archive;
  outside["destination"] = "/etc/game.zip";
  EXPECT_NE(call("build.writeArchive", outside).payload.find("not allowed"), std::string::npos);
  auto undated = archive;
  undated.erase("date");
  EXPECT_NE(call("build.writeArchive", undated).payload.find("date must be a number"), std::string::npos);
  // A file entry that climbs out of the root refuses the whole sync, and the earlier preview stays
  // as it was.
  auto escaping = plan;
  escaping["entries"][2]["file"] = "../stage.bin";
  EXPECT_FALSE(call("preview.sync", escaping).ok);
  EXPECT_EQ(readFile(home / "zarvok-preview/assets/a.png"), "image");
}

}  // namespace
}  // namespace zarvok
