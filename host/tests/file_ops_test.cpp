/*
 * Tests the file_ops helpers. writeAtomically and AtomicWriter replace a file only when a write
 * completes, and leave the old content on failure or abandonment. sweepTemporaryFiles removes the
 * temporary files such writes leave behind once they are older than a given age. Listing, folder
 * creation and removal report entries and errors as expected. namesIn lets tests assert that no
 * leftovers remain.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_ops.hpp"
#include "temp_folder.hpp"

namespace zarvok {
namespace {
namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;

// Sorted because directory_iterator order is unspecified.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicWrite, ReplacesContentAndLeavesNoTemporaryFile) {
  TempFolder folder;
  const auto file = folder.write("project.json", std::string(100000, 'x'));
  ::chmod(file.c_str(), 0640);

  // The file was set to 0640 beforehand, and the replacement must keep those permissions: owner
  // read and write, group read.
  ASSERT_TRUE(files::writeAtomically(file, "{\"name\":\"short\"}"));
  EXPECT_EQ(readFile(file), "{\"name\":\"short\"}");
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"project.json"});
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A zero byte and a 0xff byte show that content is written as given, not as a C string.
  std::string binary("a\0b\xff", 4);
  ASSERT_TRUE(files::writeAtomically(folder / "new.bin", binary));
  EXPECT_EQ(readFile(folder / "new.bin"), binary);
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"new.bin", "project.json"}));
}

TEST(AtomicWrite, FailureLeavesTheOldFileAndNoLeftovers) {
  TempFolder folder;
  folder.write("keep/file.txt", "old");
  // A missing parent folder fails with NotFound instead of being created.
  const auto missingParent = files::writeAtomically(folder / "no-such-folder/file.txt", "x");
  ASSERT_FALSE(missingParent);
  EXPECT_EQ(missingParent.error().kind, Error::Kind::NotFound);
  // A folder cannot be replaced by a file; it and its content stay, with no temporary file inside.
  EXPECT_FALSE(files::writeAtomically(folder / "keep", "x"));  // a folder is not replaced
  EXPECT_EQ(readFile(folder / "keep/file.txt"), "old");
  EXPECT_EQ(namesIn(folder / "keep"), std::vector<std::string>{"file.txt"});
}

TEST(AtomicWrite, StreamedPiecesReplaceTheFileOnlyWhenCommitted) {
  TempFolder folder;
  const auto file = folder.write("song.ogg", "old");
  {
    auto writer = files::AtomicWriter::open(file);
    ASSERT_TRUE(writer);
    ASSERT_TRUE((*writer)->append("Ogg"));
    // A 3 MiB piece still leaves the old content visible until commit.
    ASSERT_TRUE((*writer)->append(std::string(3 * 1024 * 1024, 'x')));
    EXPECT_EQ(readFile(file), "old");
    ASSERT_TRUE((*writer)->commit());
    // After commit the writer takes no more pieces.
    EXPECT_FALSE((*writer)->append("late"));
  }
  EXPECT_EQ(readFile(file).size(), 3u + 3 * 1024 * 1024);
  {
    // A writer dropped without commit discards its temporary file, and the committed content
    // stays.
    auto dropped = files::AtomicWriter::open(file);
    ASSERT_TRUE(dropped);
    ASSERT_TRUE((*dropped)->append("half"));
  }
  EXPECT_EQ(readFile(file).substr(0, 3), "Ogg");
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"song.ogg"});
}

// Backdates the modification time so a file looks older than the sweep's age limit.
void age(const fs::path& path, std::chrono::minutes by) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - by);
}

TEST(TemporaryFiles, SweepRemovesStaleLeftoversOfAtomicWritesOnly) {
  TempFolder project;
  TempFolder outside;
  project.write("project.json", "{}");
  // Stale names are a leading dot, a name, a dot, eight lowercase hex digits and ".zarvok-tmp", at
  // any depth below the project.
  const std::vector<std::string> stale = {".project.json.0a1b2c3d.zarvok-tmp", "assets/.bg.png.deadbeef.zarvok-tmp",
                                          "assets/scenes/..x.00000000.zarvok-tmp"};
  // Look-alikes that are somebody else's files, and a leftover too young to be sure of.
  const std::vector<std::string> kept = {".fresh.json.01234567.zarvok-tmp", ".x.tmp", "notes.zarvok-tmp",
                                         ".a.0123456g.zarvok-tmp", ".a.0123456.zarvok-tmp", ".a.0123456A.zarvok-tmp",
                                         ".01234567.zarvok-tmp", "a.01234567.zarvok-tmp",
                                         ".a.01234567.zarvok-tmp.bak"};
  // Every stale file is aged ten minutes, so all three are past the 60-second limit used below.
  for (const auto& name : stale) age(project.write(name, "partial"), std::chrono::minutes(10));
  for (const auto& name : kept) {
    const auto file = project.write(name, "mine");
    if (name.rfind(".fresh", 0) != 0) age(file, std::chrono::minutes(10));
  }
  // A folder named like a leftover must be kept.
  fs::create_directory(project / ".dir.01234567.zarvok-tmp");
  age(project / ".dir.01234567.zarvok-tmp", std::chrono::minutes(10));
  // Not below the project, only linked from it.
  age(outside.write(".other.01234567.zarvok-tmp", "x"), std::chrono::minutes(10));
  // The outside leftover is reachable only through this link; the sweep must not follow it.
  fs::create_directory_symlink(outside.path(), project / "linked");
  // A write this process still has open, whatever the age of its file.
  auto running = files::AtomicWriter::open(project / "running.bin");
  ASSERT_TRUE(running);
  for (const auto& entry : fs::directory_iterator(project.path())) {
    // The open writer's own temporary file is aged too, yet it must survive the sweep and still
    // commit afterwards.
    if (entry.path().filename().string().rfind(".running.bin.", 0) == 0) age(entry.path(), std::chrono::minutes(10));
  }

  // With the 60-second limit, exactly the three stale files are removed.
  EXPECT_EQ(files::sweepTemporaryFiles(project.path(), std::chrono::seconds(60)), stale.size());
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(project / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(project / name)) << name;
  EXPECT_TRUE(fs::is_directory(project / ".dir.01234567.zarvok-tmp"));
  EXPECT_TRUE(fs::exists(outside / ".other.01234567.zarvok-tmp"));
  ASSERT_TRUE((*running)->append("still going"));
  ASSERT_TRUE((*running)->commit());
  EXPECT_EQ(readFile(project / "running.bin"), "still going");
}

TEST(TemporaryFiles, WhatAKilledWriteLeavesIsWhatTheSweepRemoves) {
  TempFolder project;
  project.write("project.json", "{\"name\":\"old\"}");
  // The child opens a writer, appends part of the content, then kills itself with SIGKILL, so no
  // destructor cleans up. _exit runs only if that kill fails.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto writer = files::AtomicWriter::open(project / "project.json");
    if (writer) (void)(*writer)->append("{\"name\":");
    ::kill(::getpid(), SIGKILL);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(namesIn(project.path()).size(), 2u);  // the file and the leftover
  // With a zero age limit, the leftover the child just made counts as stale.
  EXPECT_EQ(files::sweepTemporaryFiles(project.path(), std::chrono::seconds(0)), 1u);
  EXPECT_EQ(namesIn(project.path()), std::vector<std::string>{"project.json"});
  EXPECT_EQ(readFile(project / "project.json"), "{\"name\":\"old\"}");
}

TEST(FileOperations, ListAndDescribeEntries) {
  TempFolder folder;
  folder.write("b.txt", "12345");
  fs::create_directory(folder / "a-dir");
  const auto entries = files::listDirectory(folder.path());
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  // The test relies on a-dir being listed before b.txt.
  EXPECT_EQ((*entries)[0].name, "a-dir");
  EXPECT_TRUE((*entries)[0].isDirectory);
  EXPECT_EQ((*entries)[1].size, 5u);
  EXPECT_GT((*entries)[1].mtimeMs, 1'600'000'000'000);  // milliseconds, not seconds

  // Recursive creation builds every missing level.
  ASSERT_TRUE(files::makeDirectory(folder / "x/y/z", true));
  ASSERT_TRUE(files::makeDirectory(folder / "x/y/z", true));  // existing: no error
  // Without recursion, creation fails when the parent p is missing.
  EXPECT_FALSE(files::makeDirectory(folder / "p/q", false));
  ASSERT_TRUE(files::remove(folder / "x", true));
  EXPECT_FALSE(fs::exists(folder / "x"));
  // Removing a path that is already gone reports NotFound.
  EXPECT_EQ(files::remove(folder / "x", true).error().kind, Error::Kind::NotFound);
}

}  // namespace
}  // namespace zarvok
