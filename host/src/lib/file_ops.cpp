#include "file_ops.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

namespace zarvok::files {
namespace fs = std::filesystem;

namespace {

Error systemError(std::string_view what, const fs::path& path, int code) {
  std::string message = std::string(what) + " " + path.string() + ": " + std::strerror(code);
  return code == ENOENT ? Error::notFound(std::move(message)) : Error::failed(std::move(message));
}

Error codeError(std::string_view what, const fs::path& path, const std::error_code& ec) {
  std::string message = std::string(what) + " " + path.string() + ": " + ec.message();
  return ec == std::errc::no_such_file_or_directory ? Error::notFound(std::move(message))
                                                    : Error::failed(std::move(message));
}

std::int64_t mtimeOf(const struct stat& info) {
#ifdef __APPLE__
  const auto& time = info.st_mtimespec;
#else
  const auto& time = info.st_mtim;
#endif
  return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

std::string temporaryName(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  std::mt19937 generator(seed ^ (counter++ * 2654435761u) ^ static_cast<unsigned>(::getpid()));
  char suffix[9];
  std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(generator()));
  std::string name = ".";
  name += target.filename().string();
  name += '.';
  name += suffix;
  name += ".zarvok-tmp";
  return name;
}

bool writeAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const auto written = ::write(fd, data, std::min<std::size_t>(left, 1 << 30));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

Expected<std::string> readAll(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return systemError("cannot read", path, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int code = errno;
    ::close(fd);
    return systemError("cannot read", path, code);
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return Error::failed("cannot read " + path.string() + ": is a directory");
  }
  std::string bytes;
  bytes.resize(S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0);
  std::size_t filled = 0;
  while (true) {
    if (filled == bytes.size()) bytes.resize(std::max<std::size_t>(bytes.size() * 2, 64 * 1024));
    const auto got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return systemError("cannot read", path, code);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(filled);
  return bytes;
}

Status writeAtomically(const fs::path& path, std::string_view bytes) {
  struct stat existing {};
  const bool replacing = ::stat(path.c_str(), &existing) == 0;
  if (replacing && S_ISDIR(existing.st_mode)) return Error::failed("cannot write " + path.string() + ": is a directory");

  const fs::path folder = path.parent_path();
  fs::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = folder / temporaryName(path);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return systemError("cannot write", path, errno);
  }
  if (fd < 0) return Error::failed("cannot write " + path.string() + ": no free temporary name");

  auto fail = [&](int code) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return systemError("cannot write", path, code);
  };
  if (replacing && ::fchmod(fd, existing.st_mode & 07777) != 0) return fail(errno);
  if (!writeAll(fd, bytes)) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlink(temporary.c_str());
    return systemError("cannot write", path, code);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int code = errno;
    ::unlink(temporary.c_str());
    return systemError("cannot write", path, code);
  }
  // The rename itself lives in the folder: make it durable too.
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return success();
}

Status makeDirectory(const fs::path& path, bool recursive) {
  std::error_code ec;
  if (recursive) {
    fs::create_directories(path, ec);
    if (ec) return codeError("cannot create folder", path, ec);
    return success();
  }
  if (!fs::create_directory(path, ec)) {
    if (ec) return codeError("cannot create folder", path, ec);
    return Error::failed("cannot create folder " + path.string() + ": it already exists");
  }
  return success();
}

Expected<std::vector<Entry>> listDirectory(const fs::path& path) {
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  if (ec) return codeError("cannot list", path, ec);
  std::vector<Entry> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    Entry entry;
    entry.name = it->path().filename().string();
    struct stat info {};
    // Follow links, as the editor shows what a link points to; a dangling one lists as an empty file.
    if (::stat(it->path().c_str(), &info) == 0 || ::lstat(it->path().c_str(), &info) == 0) {
      entry.isDirectory = S_ISDIR(info.st_mode);
      entry.size = entry.isDirectory ? 0 : static_cast<std::uint64_t>(info.st_size);
      entry.mtimeMs = mtimeOf(info);
    }
    entries.push_back(std::move(entry));
  }
  if (ec) return codeError("cannot list", path, ec);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

Expected<Metadata> metadata(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return systemError("cannot read metadata of", path, errno);
  Metadata result;
  result.isDirectory = S_ISDIR(info.st_mode);
  result.size = result.isDirectory ? 0 : static_cast<std::uint64_t>(info.st_size);
  result.mtimeMs = mtimeOf(info);
  return result;
}

Status remove(const fs::path& path, bool recursive) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  if (ec || !fs::exists(status)) {
    return Error::notFound("cannot remove " + path.string() + ": No such file or directory");
  }
  if (recursive && fs::is_directory(status)) {
    fs::remove_all(path, ec);  // does not follow links inside the tree
  } else {
    fs::remove(path, ec);
  }
  if (ec) return codeError("cannot remove", path, ec);
  return success();
}

Status rename(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return systemError("cannot move", from, errno);
  return success();
}

}  // namespace zarvok::files
