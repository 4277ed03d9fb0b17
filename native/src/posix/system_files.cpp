// The POSIX side of system_files.hpp (Linux and macOS).
#include "zarvok/native/system_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <cerrno>

namespace zarvok {
namespace fs = std::filesystem;

namespace {

// Reads errno at the moment of the call, so each caller takes it right after the failing call,
// before anything else can change errno.
std::error_code lastError() { return {errno, std::system_category()}; }

// The size is only filled in for regular files; folders, links and other kinds report 0.
FileInfo toInfo(const struct stat& info) {
  FileInfo result;
  if (S_ISREG(info.st_mode)) result.kind = FileInfo::Kind::Regular;
  else if (S_ISDIR(info.st_mode)) result.kind = FileInfo::Kind::Directory;
  else if (S_ISLNK(info.st_mode)) result.kind = FileInfo::Kind::Link;
  result.size = result.kind == FileInfo::Kind::Regular ? static_cast<std::uint64_t>(info.st_size) : 0;
#ifdef __APPLE__
  const auto& time = info.st_mtimespec;
#else
  const auto& time = info.st_mtim;
#endif
  // Truncates to whole milliseconds: tv_sec 2 with tv_nsec 345678901 gives 2345.
  result.mtimeMs = static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
  // 07777 keeps the rwx bits plus setuid, setgid and sticky, and drops the file-type bits.
  result.permissions = static_cast<std::uint32_t>(info.st_mode & 07777);
  return result;
}

// Without openat2: one name at a time, refusing every symbolic link, which can never lead out.
int openBelowByNames(int folder, const std::vector<std::string>& names) {
  int current = folder;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    const int next = ::openat(current, names[i].c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (last ? 0 : O_DIRECTORY));
    // Saved because the close just below can overwrite errno before it is reported.
    const int saved = errno;
    if (current != folder) ::close(current);
    if (next < 0) {
      errno = saved;
      return -1;
    }
    current = next;
  }
  // Empty names reopen the folder itself. The caller then gets a descriptor of its own instead of
  // the borrowed one, which two handles would otherwise both close.
  return current == folder ? ::openat(folder, ".", O_RDONLY | O_CLOEXEC | O_DIRECTORY) : current;
}

}  // namespace

// The self-move check matters because close() would otherwise shut the very handle about to be
// taken over.
FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, kNone);
  }
  return *this;
}

FileHandle::~FileHandle() { close(); }

std::error_code FileHandle::close() {
  if (handle_ == kNone) return {};
  // The handle is set to none before closing, so it never closes twice. EINTR counts as closed and
  // is not retried.
  const int result = ::close(std::exchange(handle_, kNone));
  return result == 0 || errno == EINTR ? std::error_code() : lastError();
}

FileHandle openFile(const fs::path& path, OpenMode mode, std::error_code& ec) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::Folder: flags |= O_RDONLY | O_DIRECTORY; break;
    case OpenMode::CreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
  }
  // Mode 0666 only matters for CreateNew and is reduced by the umask. A failed open stores -1,
  // which is kNone, so the handle tests false.
  const int fd = ::open(path.c_str(), flags, 0666);
  ec = fd < 0 ? lastError() : std::error_code();
  return FileHandle(fd);
}

FileHandle openBelow(const FileHandle& folder, const std::vector<std::string>& names, std::error_code& ec) {
  for (const auto& name : names) {
    // Each entry must be exactly one plain name. "a/b" would be two lookups, and ".." or "." would
    // step within the path walk.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
      ec = std::make_error_code(std::errc::invalid_argument);
      return FileHandle();
    }
  }
  int fd = -1;
#ifdef __linux__
  // For example, names {"img", "hero.png"} become "./img/hero.png", and empty names become "." to
  // reopen the folder.
  std::string relative = ".";
  for (const auto& name : names) relative.append("/").append(name);
  open_how how{};
  how.flags = O_RDONLY | O_CLOEXEC;
  // RESOLVE_BENEATH fails any resolution that would step above the folder, whether through "..",
  // an absolute link or a link pointing out, while links that stay inside are followed.
  // RESOLVE_NO_MAGICLINKS refuses /proc-style links.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  do {
    // openat2 can answer EAGAIN when a concurrent rename races the lookup, so the call is simply
    // repeated.
    fd = static_cast<int>(::syscall(SYS_openat2, folder.native(), relative.c_str(), &how, sizeof how));
  } while (fd < 0 && errno == EAGAIN);
  // Kernels before 5.6 (or a filter that refuses the call) leave the stricter walk.
  if (fd < 0 && (errno == ENOSYS || errno == EPERM)) fd = openBelowByNames(folder.native(), names);
#else
  fd = openBelowByNames(folder.native(), names);
#endif
  ec = fd < 0 ? lastError() : std::error_code();
  return FileHandle(fd);
}

std::optional<FileInfo> infoOf(const FileHandle& file, std::error_code& ec) {
  struct stat info {};
  // On success ec is cleared, so callers can check it alone.
  if (::fstat(file.native(), &info) != 0) {
    ec = lastError();
    return std::nullopt;
  }
  ec.clear();
  return toInfo(info);
}

std::optional<FileInfo> infoOf(const fs::path& path, bool followLinks, std::error_code& ec) {
  struct stat info {};
  if ((followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) {
    ec = lastError();
    return std::nullopt;
  }
  ec.clear();
  return toInfo(info);
}

// EINTR is retried. An error also returns 0, so only ec tells an error apart from the end of the
// file.
std::size_t readSome(const FileHandle& file, char* buffer, std::size_t size, std::error_code& ec) {
  while (true) {
    const auto got = ::read(file.native(), buffer, size);
    if (got >= 0) {
      ec.clear();
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      ec = lastError();
      return 0;
    }
  }
}

void writeAll(const FileHandle& file, std::string_view bytes, std::error_code& ec) {
  ec.clear();
  while (!bytes.empty()) {
    // Each write is capped at 1 GiB, and a short write continues from where it stopped until every
    // byte is written.
    const auto written = ::write(file.native(), bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 30));
    if (written < 0) {
      if (errno == EINTR) continue;
      ec = lastError();
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void setPermissions(const FileHandle& file, std::uint32_t permissions, std::error_code& ec) {
  ec = ::fchmod(file.native(), static_cast<mode_t>(permissions & 07777)) == 0 ? std::error_code() : lastError();
}

void syncFile(const FileHandle& file, std::error_code& ec) {
  ec = ::fsync(file.native()) == 0 ? std::error_code() : lastError();
}

// Every failure here is ignored: a folder that cannot be opened is skipped, and the fsync result
// is dropped.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace zarvok
