#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "expected.hpp"
#include "path_scope.hpp"

namespace zarvok {

// A file opened for reading, with the size it had when it was opened. Owns the descriptor until
// release() hands it on (to a stream that closes it).
class ReadableFile {
 public:
  ReadableFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ReadableFile(ReadableFile&& other) noexcept : fd_(other.release()), size_(other.size_) {}
  ReadableFile& operator=(ReadableFile&&) = delete;
  ReadableFile(const ReadableFile&) = delete;
  ~ReadableFile();

  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
  std::uint64_t size_;
};

// Opens a resolved path for reading: a regular file only (a folder, a device or a pipe is refused),
// NotFound when it is missing.
Expected<ReadableFile> openReadable(const std::filesystem::path& path);

// Read-only access to whole folders (an open project) by URL, for what the web view loads itself
// (images, fonts, audio) instead of taking the bytes through the bridge. Each folder gets a random
// token; a request names a token and a location below that folder. Nothing outside the folder can be
// reached: "..", links out of it, and folders outside the permitted ones are refused.
class FileGrants {
 public:
  static constexpr std::size_t kMaxGrants = 16;

  explicit FileGrants(const PathScope& scope) : scope_(scope) {}

  // The token for `folder` (the same one again for the same folder). The oldest grant goes once
  // there are kMaxGrants.
  Expected<std::string> grant(std::string_view folder);

  // The resolved file that `segments` (already percent-decoded, as parseRequestPath gives them) name
  // below the folder granted under `token`.
  Expected<std::filesystem::path> resolve(std::string_view token, const std::vector<std::string>& segments) const;

 private:
  struct Grant {
    std::string token;
    std::filesystem::path folder;  // resolved
  };
  const PathScope& scope_;
  std::vector<Grant> grants_;  // oldest first
};

}  // namespace zarvok
