/*
 * Tests the game archive writer: a fixture project of real files and a staged file goes through
 * parseGamePlan and writeArchive, and a small ZIP reader checks the result entry by entry. The
 * reader walks the central directory, compares each local header, inflates raw deflate data and
 * checks the CRC. Other tests check the UTF-8 flag and the DOS date in a local header, that a
 * failed write leaves an existing destination untouched, and that plan parsing rejects paths,
 * names, ranges, modes and sizes that break its limits.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>

#include "archive_writer.hpp"
#include "temp_folder.hpp"

namespace zarvok {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;
using testing::readFile;
using testing::TempFolder;

// One entry as the test reader sees it: mode is the upper 16 bits of the external attributes, and
// method is 0 for stored or 8 for deflated.
struct ReadEntry {
  std::string name;
  std::uint32_t mode = 0;
  std::uint16_t method = 0;
  std::string bytes;
};

// Little-endian reads, as ZIP stores its integers; u32 joins two u16 halves, so bytes 01 02 03 04
// read as 0x04030201.
std::uint32_t u16(const std::string& s, std::size_t at) {
  return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}
std::uint32_t u32(const std::string& s, std::size_t at) { return u16(s, at) | (u16(s, at + 2) << 16); }

// A window-bits value of -15 tells zlib to expect raw deflate data with no zlib header, which is
// how ZIP stores it; size is the uncompressed length from the central directory.
std::string inflateRaw(std::string_view in, std::size_t size) {
  std::string out(size, '\0');
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  EXPECT_EQ(status, Z_STREAM_END);
  return out;
}

// A small reader of classic (non-ZIP64) archives: walks the central directory, checks each local
// header against it, inflates and checks the CRC.
std::vector<ReadEntry> readArchive(const std::string& zip) {
  std::vector<ReadEntry> entries;
  // The search runs from the back because the end-of-central-directory record sits at the end of
  // the archive; offset 10 holds the total entry count and offset 16 the central directory's
  // start.
  const auto end = zip.rfind(std::string("PK\x05\x06", 4));
  EXPECT_NE(end, std::string::npos);
  const auto count = u16(zip, end + 10);
  std::size_t at = u32(zip, end + 16);
  for (std::uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(u32(zip, at), 0x02014b50u);
    ReadEntry e;
    // Central header fields by offset: 10 method, 16 CRC, 20 compressed size, 24 size, 28/30/32
    // name, extra and comment lengths, 38 external attributes, 42 local header offset, 46 name.
    e.method = static_cast<std::uint16_t>(u16(zip, at + 10));
    const auto crc = u32(zip, at + 16), compressed = u32(zip, at + 20), size = u32(zip, at + 24);
    const auto nameLength = u16(zip, at + 28), extra = u16(zip, at + 30), comment = u16(zip, at + 32);
    e.mode = u32(zip, at + 38) >> 16;
    const auto local = u32(zip, at + 42);
    e.name = zip.substr(at + 46, nameLength);
    EXPECT_EQ(u32(zip, local), 0x04034b50u);
    EXPECT_EQ(zip.substr(local + 30, u16(zip, local + 26)), e.name);
    EXPECT_EQ(u32(zip, local + 14), crc);
    // Data begins after the 30-byte local header, its name and its own extra field, whose length
    // can differ from the central one.
    const auto data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
    const std::string_view raw(zip.data() + data, compressed);
    e.bytes = e.method == 8 ? inflateRaw(raw, size) : std::string(raw);
    // An empty entry must record CRC 0, so the reader compares against 0 without calling crc32.
    EXPECT_EQ(crc, e.bytes.empty() ? 0u : crc32(0, reinterpret_cast<const Bytef*>(e.bytes.data()), static_cast<uInt>(e.bytes.size())))
        << e.name;
    entries.push_back(std::move(e));
    // Advances past the fixed 46 bytes and the three variable fields to the next central header.
    at += 46 + nameLength + extra + comment;
  }
  return entries;
}

std::string textOf(std::size_t lines) {
  std::string s;
  // The varying remainder i*7919%1000 keeps the lines from being identical.
  for (std::size_t i = 0; i < lines; ++i) s += "line " + std::to_string(i) + " of an asset, " + std::to_string(i * 7919 % 1000) + "\n";
  return s;
}

class ArchiveWriterTest : public ::testing::Test {
 protected:
  ArchiveWriterTest() {
    project.write("project/assets/images/Café.png", "\x89PNG tiny");
    project.write("project/assets/empty.dat", "");
    project.write("project/assets/music/theme.ogg", textOf(60000));  // about 2 MB
    generated = "<html>index</html>" + textOf(2000);
    project.write("stage.bin", generated + "{}");
  }
  json planArgs() const {
    // Staged ranges are {offset, length} into stage.bin, which holds generated followed by "{}":
    // meta.json takes {generated.size(), 2}, which is "{}", and Play.command takes {0, 6}, which
    // is "<html>". The modes are Unix st_mode values for directories, regular files and an
    // executable.
    return {{"root", (project / "project").string()},
            {"staged", (project / "stage.bin").string()},
            {"entries",
             {{{"name", "game/"}, {"mode", 040775}, {"folder", true}},
              {{"name", "game/index.html"}, {"mode", 0100664}, {"staged", {0, generated.size()}}},
              {{"name", "game/meta.json"}, {"mode", 0100664}, {"staged", {generated.size(), 2}}},
              {{"name", "game/assets/"}, {"mode", 040775}, {"folder", true}},
              {{"name", "game/assets/café.png"}, {"mode", 0100664}, {"file", "assets/images/Café.png"}},
              {{"name", "game/assets/empty.dat"}, {"mode", 0100664}, {"file", "assets/empty.dat"}},
              {{"name", "game/assets/theme.ogg"}, {"mode", 0100664}, {"file", "assets/music/theme.ogg"}},
              {{"name", "Play.command"}, {"mode", 0100755}, {"staged", {0, 6}}}}}};
  }
  TempFolder project;
  // Declared after project, so project is built first and its path exists when the scope is made.
  PathScope scope{{project.path()}};
  std::string generated;
};

TEST_F(ArchiveWriterTest, WritesEveryEntryInPlanOrderWithModesAndBytes) {
  auto plan = parseGamePlan(planArgs(), scope);
  ASSERT_TRUE(plan) << plan.error().message;
  // one thread, then several with a tiny hold: out-of-order completion and spilled output give the same archive
  for (const auto& [threads, hold] : {std::pair{1u, std::size_t{4} << 20}, std::pair{3u, std::size_t{64}}}) {
    std::vector<double> progress;
    ArchiveOptions options;
    options.destination = project / "out" / "game.zip";
    options.dateMs = 1700000000000;
    options.threads = threads;
    options.holdBytes = hold;
    std::mutex mutex;
    options.onProgress = [&](double p) {
      std::lock_guard lock(mutex);
      progress.push_back(p);
    };
    auto written = writeArchive(*plan, options);
    ASSERT_TRUE(written) << written.error().message;
    const auto zip = readFile(options.destination);
    // The reported size must equal the bytes on disk, and all eight planned entries must be
    // counted.
    EXPECT_EQ(written->size, zip.size());
    EXPECT_EQ(written->entries, 8u);
    const auto entries = readArchive(zip);
    std::vector<std::string> names;
    std::map<std::string, ReadEntry> byName;
    for (const auto& e : entries) {
      names.push_back(e.name);
      byName[e.name] = e;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"game/", "game/index.html", "game/meta.json", "game/assets/",
                                                "game/assets/café.png", "game/assets/empty.dat", "game/assets/theme.ogg",
                                                "Play.command"}));
    EXPECT_EQ(byName["game/index.html"].bytes, generated);
    EXPECT_EQ(byName["game/meta.json"].bytes, "{}");
    EXPECT_EQ(byName["game/assets/theme.ogg"].bytes, readFile(project / "project/assets/music/theme.ogg"));
    EXPECT_EQ(byName["game/assets/café.png"].bytes, "\x89PNG tiny");
    EXPECT_EQ(byName["Play.command"].bytes, "<html>");
    EXPECT_EQ(byName["Play.command"].mode, 0100755u);
    EXPECT_EQ(byName["game/"].mode, 040775u);
    EXPECT_EQ(byName["game/"].method, 0);
    EXPECT_EQ(byName["game/assets/empty.dat"].method, 0);  // empty files are stored
    EXPECT_EQ(byName["game/assets/theme.ogg"].method, 8);
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    // only the archive: no temporary file beside it
    EXPECT_EQ(std::distance(fs::directory_iterator(project / "out"), fs::directory_iterator()), 1);
  }
}

TEST_F(ArchiveWriterTest, NonAsciiNamesCarryTheUtf8FlagAndTheDateIsRecordedInUtc) {
  zip::Written e{"café.png", false, 0100664, 8, 1, 2, 3, 0};
  const auto header = zip::localHeader(e, 1700000000000, 0xffffffffu);  // 2023-11-14 22:13:20 UTC
  EXPECT_EQ(u16(header, 6), 0x0800u);
  // 22:13:20 packs as hour<<11 | minute<<5 | seconds/2, so the last field is 10.
  EXPECT_EQ(u16(header, 10), (22u << 11) | (13u << 5) | 10u);
  EXPECT_EQ(u16(header, 12), ((2023u - 1980u) << 9) | (11u << 5) | 14u);
  e.name = "plain.png";
  EXPECT_EQ(u16(zip::localHeader(e, 0, 0xffffffffu), 6), 0u);
  // Time 0 (1970) lies before the DOS epoch, so the date becomes year offset 0, month 1, day 1.
  EXPECT_EQ(u16(zip::localHeader(e, 0, 0xffffffffu), 12), (0u << 9) | (1u << 5) | 1u);  // clamped to 1980-01-01
}

TEST_F(ArchiveWriterTest, AFileGoneBeforeItIsWrittenFailsAndLeavesTheDestinationAlone) {
  auto plan = parseGamePlan(planArgs(), scope);
  ASSERT_TRUE(plan);
  // Puts an earlier archive at the destination so the test can prove that the failed build did not
  // replace it.
  const auto destination = project.write("out/game.zip", "the last build");
  fs::remove(project / "project/assets/music/theme.ogg");
  ArchiveOptions options;
  options.destination = destination;
  options.threads = 2;
  auto written = writeArchive(*plan, options);
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().message.find("theme.ogg"), std::string::npos);
  EXPECT_EQ(readFile(destination), "the last build");
  // A single entry in out means no partial or temporary file remains after the failure.
  EXPECT_EQ(std::distance(fs::directory_iterator(project / "out"), fs::directory_iterator()), 1);
}

TEST_F(ArchiveWriterTest, PlansThatCouldReachOutsideOrOverreachAreRefused) {
  // The link makes "assets/out" point at the temporary folder, which is inside the scope but
  // outside the plan's root, so a file reached through it must be refused.
  fs::create_directory_symlink(project.path(), project / "project/assets/out");
  struct Case {
    const char* label;
    std::function<void(json&)> change;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"parent segment in a file path", [](json& a) { a["entries"][4]["file"] = "assets/../../stage.bin"; }, "not allowed"},
      {"absolute file path", [](json& a) { a["entries"][4]["file"] = "/etc/passwd"; }, "not allowed"},
      {"backslash in a file path", [](json& a) { a["entries"][4]["file"] = "assets\\x"; }, "not allowed"},
      {"link leading out of the project", [](json& a) { a["entries"][4]["file"] = "assets/out/stage.bin"; }, "not allowed"},
      {"root outside the scope", [](json& a) { a["root"] = "/etc"; }, "not allowed"},
      {"entry name with a parent segment", [](json& a) { a["entries"][1]["name"] = "game/../../x"; }, "name not allowed"},
      {"absolute entry name", [](json& a) { a["entries"][1]["name"] = "/x"; }, "name not allowed"},
      {"folder name without its slash", [](json& a) { a["entries"][0]["name"] = "game"; }, "name not allowed"},
      {"staged range past the staged file", [](json& a) { a["entries"][2]["staged"] = {10, 1u << 30}; }, "outside the staged"},
      {"mode beyond sixteen bits", [](json& a) { a["entries"][1]["mode"] = 0x10000; }, "mode"},
      {"negative mode", [](json& a) { a["entries"][1]["mode"] = -1; }, "mode"},
      {"entry without a source", [](json& a) { a["entries"][1].erase("staged"); }, "needs folder, file or staged"},
      {"entries not a list", [](json& a) { a["entries"] = "x"; }, "entries must be a list"},
  };
  // Each case starts again from the valid arguments, changes one thing, and must fail with a
  // message that contains the expected phrase.
  for (const auto& c : cases) {
    auto args = planArgs();
    c.change(args);
    auto plan = parseGamePlan(args, scope);
    ASSERT_FALSE(plan) << c.label;
    EXPECT_NE(plan.error().message.find(c.message), std::string::npos) << c.label << ": " << plan.error().message;
  }
  PlanLimits small;
  // The plan has eight entries, so a limit of seven makes an otherwise valid plan fail.
  small.maxEntries = 7;
  EXPECT_FALSE(parseGamePlan(planArgs(), scope, small));
}

}  // namespace
}  // namespace zarvok
