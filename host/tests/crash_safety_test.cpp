// A write through the host's atomic writer that is killed at any moment leaves the old or the new
// file, never a torn or empty one. A child process rewrites project.json in a loop, alternating
// between two versions, and is killed with SIGKILL after a random delay, many times over.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <random>
#include <regex>
#include <thread>

#include "file_ops.hpp"
#include "temp_folder.hpp"

namespace zarvok {
namespace {
namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;

constexpr int kKills = 220;

// A project.json of some size, so that a write takes long enough to be cut in the middle.
std::string projectJson(const std::string& label) {
  nlohmann::ordered_json record;
  record["name"] = label;
  for (int i = 0; i < 4000; ++i) record["custom." + label + "." + std::to_string(i)] = label + " value " + std::to_string(i);
  return record.dump(2);
}

// Forks a writer that tells the parent through a pipe when its loop starts; never returns in the child.
// It begins with `first` and then alternates.
pid_t startWriter(const fs::path& file, const std::string& first, const std::string& second) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    const char go = 'r';
    (void)!::write(ready[1], &go, 1);
    for (unsigned n = 0;; ++n) (void)files::writeAtomically(file, n % 2 ? second : first);
  }
  ::close(ready[1]);
  char got = 0;
  (void)!::read(ready[0], &got, 1);
  ::close(ready[0]);
  return child;
}

TEST(CrashSafety, AWriterKilledAtRandomMomentsLeavesTheOldOrTheNewFile) {
  TempFolder project;
  const std::string first = projectJson("first-version");
  const std::string second = projectJson("second-version");
  const fs::path file = project / "project.json";
  project.write("project.json", first);
  const std::regex leftover(R"(\.project\.json\.[0-9a-f]{8}\.zarvok-tmp)");

  // Kills must be able to land after whole writes as well as inside them, so the delays span a few
  // writes as long as they take on this machine now (a loaded machine's fsync can take far longer).
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(files::writeAtomically(project / "timing.json", first).ok());
  const auto perWriteUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count() / 3;
  fs::remove(project / "timing.json");
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long long> delayUs(0, std::max<long long>(4000, 3 * perWriteUs));
  int firstSeen = 0;
  int secondSeen = 0;
  for (int kill = 1; kill <= kKills; ++kill) {
    // Each writer starts with the other version than the last, so one whole write is enough to
    // change the file, whatever the machine's speed.
    const pid_t child = kill % 2 ? startWriter(file, second, first) : startWriter(file, first, second);
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "kill " << kill;

    const std::string text = readFile(file);
    ASSERT_TRUE(nlohmann::json::accept(text)) << "kill " << kill << ": project.json does not parse (" << text.size() << " bytes)";
    if (text == first) {
      ++firstSeen;
    } else if (text == second) {
      ++secondSeen;
    } else {
      FAIL() << "kill " << kill << ": project.json is neither version (" << text.size() << " bytes)";
    }
  }
  // Both versions were caught, so kills landed after writes of either kind.
  EXPECT_GT(firstSeen, 0);
  EXPECT_GT(secondSeen, 0);
  // Besides the file only temporary files of cut writes remain, and the sweep takes them all.
  for (const auto& entry : fs::directory_iterator(project.path())) {
    const auto name = entry.path().filename().string();
    EXPECT_TRUE(name == "project.json" || std::regex_match(name, leftover)) << name;
  }
  files::sweepTemporaryFiles(project.path(), std::chrono::seconds(0));
  EXPECT_EQ(std::distance(fs::directory_iterator(project.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace zarvok
