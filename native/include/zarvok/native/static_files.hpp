#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarvok {

// An open file descriptor that closes itself.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The answer to one request for a static file: status, headers (Content-Length and Connection are
// added by the connection), and the byte span of the opened file to send, if any.
struct StaticResponse {
  int status = 404;
  std::vector<std::pair<std::string, std::string>> headers;
  FileHandle file;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool sendBody = true;  // false for HEAD: headers describe the body that GET would send
};

// Serves files below `root`: GET and HEAD; "/" and folders answer their index.html; a folder asked
// without its trailing "/" is redirected to it when it has an index.html; single byte ranges are
// honoured. Paths that try to leave `root` (after percent-decoding, and after following symbolic
// links) and missing files answer 404 with an empty body, as does everything when `root` is not a
// folder.
StaticResponse planStaticResponse(const std::filesystem::path& root, std::string_view method,
                                  std::string_view target, std::string_view rangeHeader);

}  // namespace zarvok
