#pragma once

#include <cstdint>
#include <filesystem>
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

// Replaces the file as one step: the bytes go to a temporary file beside it, reach the disk, and
// only then take the file's place, so a crash leaves either the old or the new content, never a mix.
// An existing file keeps its permission bits.
Status writeAtomically(const std::filesystem::path& path, std::string_view bytes);

Status makeDirectory(const std::filesystem::path& path, bool recursive);
Expected<std::vector<Entry>> listDirectory(const std::filesystem::path& path);
Expected<Metadata> metadata(const std::filesystem::path& path);
Status remove(const std::filesystem::path& path, bool recursive);
Status rename(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace zarvok::files
