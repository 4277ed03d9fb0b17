#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zarvok/native/system_files.hpp"

namespace zarvok {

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

// The folder a server serves, opened once when the server starts. Every lookup goes through the open
// handle, so replacing the folder afterwards (say, by a link to /etc) changes nothing that is served.
class ServedFolder {
 public:
  // A path that is not a folder gives a ServedFolder that serves nothing.
  static ServedFolder open(const std::filesystem::path& root);
  bool usable() const { return static_cast<bool>(handle_); }
  const FileHandle& handle() const { return handle_; }

 private:
  FileHandle handle_;
};

// Serves files below `root`: GET and HEAD; "/" and folders answer their index.html; a folder asked
// without its trailing "/" is redirected to it when it has an index.html; single byte ranges are
// honoured. Paths that try to leave `root` (after percent-decoding, and after following symbolic
// links) and missing files answer 404 with an empty body, as does everything when `root` is not
// usable.
StaticResponse planStaticResponse(const ServedFolder& root, std::string_view method, std::string_view target,
                                  std::string_view rangeHeader);

}  // namespace zarvok
