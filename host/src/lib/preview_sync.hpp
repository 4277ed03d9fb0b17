#pragma once

#include <cstddef>
#include <filesystem>

#include "archive_plan.hpp"
#include "expected.hpp"

namespace zarvok {

// What one sync did, file by file: the editor shows nothing of it, tests and benchmarks count it.
struct SyncReport {
  std::size_t written = 0;    // generated files written
  std::size_t cloned = 0;     // project files copied as a reflink
  std::size_t linked = 0;     // project files hard-linked
  std::size_t copied = 0;     // project files copied byte by byte
  std::size_t unchanged = 0;  // files left as they were
  std::size_t removed = 0;    // stale files of an earlier game removed
};

// How a project file reached the folder.
enum class CopyWay { Cloned, Linked, Copied };

// Makes `folder` hold exactly the plan's files (folders entries are created, names are paths inside
// the folder), touching only what changed since the last sync: a project file is taken again when its
// size or modification time differs from what the last sync recorded, a generated file when its
// content hash does. Project files are cloned (a reflink) where the file system can, else hard-linked
// when they live on the same file system (the folder's files are only ever replaced, never written
// in place, so a link never writes back into the project), else copied. Files in the folder that the
// plan does not name are removed. What was taken is recorded in `stateFile` for the next sync.
Expected<SyncReport> syncGameFolder(const GamePlan& plan, const std::filesystem::path& folder,
                                    const std::filesystem::path& stateFile, bool allowLinks = true);

// Exposed for tests: how `from` was put at `to` (which must not exist).
Expected<CopyWay> placeProjectFile(const std::filesystem::path& from, const std::filesystem::path& to, bool allowLinks);

}  // namespace zarvok
