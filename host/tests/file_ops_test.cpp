#include <gtest/gtest.h>
#include <sys/stat.h>

#include "file_ops.hpp"
#include "temp_folder.hpp"

namespace zarvok {
namespace {
namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;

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

  ASSERT_TRUE(files::writeAtomically(file, "{\"name\":\"short\"}"));
  EXPECT_EQ(readFile(file), "{\"name\":\"short\"}");
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"project.json"});
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  std::string binary("a\0b\xff", 4);
  ASSERT_TRUE(files::writeAtomically(folder / "new.bin", binary));
  EXPECT_EQ(readFile(folder / "new.bin"), binary);
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"new.bin", "project.json"}));
}

TEST(AtomicWrite, FailureLeavesTheOldFileAndNoLeftovers) {
  TempFolder folder;
  folder.write("keep/file.txt", "old");
  const auto missingParent = files::writeAtomically(folder / "no-such-folder/file.txt", "x");
  ASSERT_FALSE(missingParent);
  EXPECT_EQ(missingParent.error().kind, Error::Kind::NotFound);
  EXPECT_FALSE(files::writeAtomically(folder / "keep", "x"));  // a folder is not replaced
  EXPECT_EQ(readFile(folder / "keep/file.txt"), "old");
  EXPECT_EQ(namesIn(folder / "keep"), std::vector<std::string>{"file.txt"});
}

TEST(FileOperations, ListAndDescribeEntries) {
  TempFolder folder;
  folder.write("b.txt", "12345");
  fs::create_directory(folder / "a-dir");
  const auto entries = files::listDirectory(folder.path());
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].name, "a-dir");
  EXPECT_TRUE((*entries)[0].isDirectory);
  EXPECT_EQ((*entries)[1].size, 5u);
  EXPECT_GT((*entries)[1].mtimeMs, 1'600'000'000'000);  // milliseconds, not seconds

  ASSERT_TRUE(files::makeDirectory(folder / "x/y/z", true));
  ASSERT_TRUE(files::makeDirectory(folder / "x/y/z", true));  // existing: no error
  EXPECT_FALSE(files::makeDirectory(folder / "p/q", false));
  ASSERT_TRUE(files::remove(folder / "x", true));
  EXPECT_FALSE(fs::exists(folder / "x"));
  EXPECT_EQ(files::remove(folder / "x", true).error().kind, Error::Kind::NotFound);
}

}  // namespace
}  // namespace zarvok
