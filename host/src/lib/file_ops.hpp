#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "expected.hpp"

// File-system operations on already resolved and permitted paths. Errors carry the system's text.
namespace zarvok::files {

struct Entry {
  std::string name;
  bool isDirectory = false;
  std::uint64_t size = 0;
  std::int64_t mtimeMs = 0;
};

struct Metadata {
  bool isDirectory = false;
  std::uint64_t size = 0;
  std::int64_t mtimeMs = 0;
};

bool exists(const std::filesystem::path& path);
Expected<std::string> readAll(const std::filesystem::path& path);

// Replaces a file as one step: the bytes go to a temporary file beside it, reach the disk, and only
// then take the file's place, so a crash leaves either the old or the new content, never a mix. An
// existing file keeps its permission bits. The temporary file is named ".<name>.<8 hex digits>.zarvok-tmp"
// (isTemporaryName), so what a killed process leaves behind can be found and removed later.
class AtomicWriter {
 public:
  static Expected<std::unique_ptr<AtomicWriter>> open(const std::filesystem::path& path);
  AtomicWriter(const AtomicWriter&) = delete;
  AtomicWriter& operator=(const AtomicWriter&) = delete;
  // Without commit() the temporary file is removed and the target stays as it was.
  ~AtomicWriter();

  Status append(std::string_view bytes);
  Status commit();

 private:
  struct State;
  explicit AtomicWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

Status writeAtomically(const std::filesystem::path& path, std::string_view bytes);

// Whether a file name is one AtomicWriter gives its temporary files.
bool isTemporaryName(std::string_view name);

// Removes the temporary files of atomic writes that never finished (the process was killed) from
// `folder` and the folders below it: only files named as isTemporaryName says, not modified for
// `minimumAge`, and not being written by this process. Links are not followed; at most `maxEntries`
// entries are looked at. Returns how many files were removed.
std::size_t sweepTemporaryFiles(const std::filesystem::path& folder, std::chrono::seconds minimumAge,
                                std::size_t maxEntries = 200000);

Status makeDirectory(const std::filesystem::path& path, bool recursive);
Expected<std::vector<Entry>> listDirectory(const std::filesystem::path& path);
Expected<Metadata> metadata(const std::filesystem::path& path);
Status remove(const std::filesystem::path& path, bool recursive);
Status rename(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace zarvok::files
