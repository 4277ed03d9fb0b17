#pragma once

// The few file-system calls that std::filesystem does not offer (open handles, lookups pinned below
// an open folder, durable writes), behind one portable interface. Each platform has its own
// implementation file (src/posix/, src/windows/); nothing else in the host or the player shell calls the
// system's file API directly. Errors come back as std::error_code in the system category.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace zarvok {

// An open file or folder that closes itself.
class FileHandle {
 public:
#ifdef _WIN32
  using Native = void*;  // a HANDLE; a failed open is stored as none, never INVALID_HANDLE_VALUE
#else
  using Native = int;
#endif
  FileHandle() = default;
  explicit FileHandle(Native handle) : handle_(handle) {}
  FileHandle(FileHandle&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  Native native() const { return handle_; }
  explicit operator bool() const { return handle_ != kNone; }
  // Closes now and reports what closing said (a delayed write error shows up here).
  std::error_code close();

 private:
#ifdef _WIN32
  static constexpr Native kNone = nullptr;
#else
  static constexpr Native kNone = -1;
#endif
  Native handle_ = kNone;
};

struct FileInfo {
  enum class Kind { Regular, Directory, Link, Other };
  Kind kind = Kind::Other;
  std::uint64_t size = 0;
  std::int64_t mtimeMs = 0;       // milliseconds since 1970
  std::uint32_t permissions = 0;  // the permission bits, as std::filesystem::perms
};

enum class OpenMode {
  Read,       // an existing file, for reading
  Folder,     // an existing folder, for lookups below it
  CreateNew,  // a new file for writing; fails when the name is taken
};

FileHandle openFile(const std::filesystem::path& path, OpenMode mode, std::error_code& ec);

// Opens `names` below `folder` for reading. Symbolic links on the way are followed only while they
// stay below `folder`; a lookup that would leave it (through "..", an absolute link, or a link
// pointing outside) fails. The folder is the one the handle was opened on, whatever its path names now.
FileHandle openBelow(const FileHandle& folder, const std::vector<std::string>& names, std::error_code& ec);

std::optional<FileInfo> infoOf(const FileHandle& file, std::error_code& ec);
// Of a path; `followLinks` false describes a link itself rather than what it points to.
std::optional<FileInfo> infoOf(const std::filesystem::path& path, bool followLinks, std::error_code& ec);

// Bytes read, 0 at the end of the file.
std::size_t readSome(const FileHandle& file, char* buffer, std::size_t size, std::error_code& ec);
void writeAll(const FileHandle& file, std::string_view bytes, std::error_code& ec);
void setPermissions(const FileHandle& file, std::uint32_t permissions, std::error_code& ec);
// Until the bytes are on the disk.
void syncFile(const FileHandle& file, std::error_code& ec);
// Makes a rename or a removal in the folder durable. Best effort: some systems cannot.
void syncFolder(const std::filesystem::path& folder);

}  // namespace zarvok
