#include "file_grants.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "page_bridge_script.hpp"

namespace zarvok {
namespace fs = std::filesystem;

ReadableFile::~ReadableFile() {
  if (fd_ >= 0) ::close(fd_);
}

Expected<ReadableFile> openReadable(const fs::path& path) {
  // O_NONBLOCK keeps a FIFO planted in the project from hanging the open; regular files ignore it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    const std::string message = "cannot read " + path.string() + ": " + std::strerror(error);
    if (error == ENOENT || error == ENOTDIR) return Error::notFound(message);
    if (error == EACCES || error == EPERM) return Error::refused(message);
    return Error::failed(message);
  }
  ReadableFile file(fd, 0);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Error::failed("cannot read " + path.string() + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return Error::invalid("not a file: " + path.string());
  // Reads from here on may block as any file read does.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return ReadableFile(file.release(), static_cast<std::uint64_t>(info.st_size));
}

Expected<std::string> FileGrants::grant(std::string_view folder) {
  auto resolved = scope_.allow(folder);
  if (!resolved) return resolved.error();
  std::error_code ec;
  if (!fs::is_directory(*resolved, ec)) return Error::notFound("not a folder: " + std::string(folder));
  for (const auto& existing : grants_) {
    if (existing.folder == *resolved) return existing.token;
  }
  if (grants_.size() >= kMaxGrants) grants_.erase(grants_.begin());
  grants_.push_back({newBridgeKey(), std::move(*resolved)});
  return grants_.back().token;
}

Expected<fs::path> FileGrants::resolve(std::string_view token, const std::vector<std::string>& segments) const {
  // Every grant is compared in full, so the time taken says nothing about which one came close.
  const Grant* found = nullptr;
  for (const auto& grant : grants_) {
    if (bridgeKeyMatches(grant.token, token)) found = &grant;
  }
  if (!found) return Error::refused("no such folder grant");
  if (segments.empty()) return Error::invalid("no file named");
  fs::path wanted = found->folder;
  for (const auto& segment : segments) {
    // parseRequestPath already refuses these; the check stays here so no caller can forget it.
    if (segment.empty() || segment == "." || segment == ".." || segment.find('/') != std::string::npos ||
        segment.find('\0') != std::string::npos) {
      return Error::refused("path not allowed");
    }
    wanted /= segment;
  }
  // Links are followed before the check: one pointing out of the folder is refused even when it
  // points somewhere the bridge itself may read.
  auto resolved = scope_.allow(wanted.string());
  if (!resolved) return resolved.error();
  if (!isWithin(*resolved, found->folder)) return Error::refused("path not allowed: outside the granted folder");
  return resolved;
}

}  // namespace zarvok
