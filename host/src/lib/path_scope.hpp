#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "expected.hpp"

namespace zarvok {

// The physical location a path names: made absolute (against the working folder), with every
// symbolic link followed and "." and ".." applied in the order they appear, as the system would.
// Components that do not exist yet are kept as they are, so a file about to be created resolves to
// where it would be created.
Expected<std::filesystem::path> resolvePath(std::string_view raw);

// Like resolvePath, but the last component itself is not followed when it is a symbolic link: the
// link is the entry that gets removed or renamed, not what it points to.
Expected<std::filesystem::path> resolveEntry(std::string_view raw);

// True when `path` is `folder` or lies below it (compared by whole components).
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& folder);

// The folders the editor may use (home, desktop, documents, downloads, temporary), recursively.
// Paths are resolved before they are checked, so "..", symbolic links and not-yet-existing files
// cannot lead outside.
class PathScope {
 public:
  explicit PathScope(const std::vector<std::filesystem::path>& folders);

  // The resolved path when it lies in an allowed folder, otherwise a Refused error.
  Expected<std::filesystem::path> allow(std::string_view raw) const;
  Expected<std::filesystem::path> allowEntry(std::string_view raw) const;

  // One of the allowed folders themselves (never removed or renamed).
  bool isTopFolder(const std::filesystem::path& resolved) const;
  const std::vector<std::filesystem::path>& folders() const { return folders_; }

 private:
  Expected<std::filesystem::path> check(std::string_view raw, Expected<std::filesystem::path> resolved) const;
  std::vector<std::filesystem::path> folders_;
};

}  // namespace zarvok
