// The Windows side of system_files.hpp (Win32 file handles).
#include "zarvok/native/system_files.hpp"

#include <windows.h>

#include <algorithm>

namespace zarvok {
namespace fs = std::filesystem;

namespace {

std::error_code lastError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

HANDLE raw(const FileHandle& file) { return static_cast<HANDLE>(file.native()); }

FileHandle adopt(HANDLE handle) { return FileHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle); }

// Every sharing mode: the editor and the player only read here, and must not lock a file the user
// or another program wants to replace.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// FILETIME counts 100-nanosecond steps since 1601.
std::int64_t toUnixMs(const FILETIME& time) {
  const auto ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(ticks / 10000) - 11644473600000LL;
}

FileInfo toInfo(const BY_HANDLE_FILE_INFORMATION& info) {
  FileInfo result;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) result.kind = FileInfo::Kind::Link;
  else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) result.kind = FileInfo::Kind::Directory;
  else result.kind = FileInfo::Kind::Regular;
  result.size = result.kind == FileInfo::Kind::Regular
                    ? (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow
                    : 0;
  result.mtimeMs = toUnixMs(info.ftLastWriteTime);
  // Windows has one read-only flag where POSIX has nine bits; folders are always listable.
  const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  result.permissions = result.kind == FileInfo::Kind::Directory ? 0777 : readOnly ? 0444 : 0666;
  return result;
}

std::optional<FileInfo> describe(HANDLE handle, std::error_code& ec) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) {
    ec = lastError();
    return std::nullopt;
  }
  ec.clear();
  return toInfo(info);
}

// The folder's own path as the system resolves it now, in the "\\?\" form: names below it are then
// taken as they are, so "CON" or "name." are ordinary names and not devices or trimmed aliases.
std::wstring pathOf(HANDLE folder) {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = ::GetFinalPathNameByHandleW(folder, path.data(), static_cast<DWORD>(path.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                           nullptr, 0);
  if (length <= 0) return {};
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
  return out;
}

}  // namespace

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
  return ::CloseHandle(static_cast<HANDLE>(std::exchange(handle_, kNone))) ? std::error_code() : lastError();
}

FileHandle openFile(const fs::path& path, OpenMode mode, std::error_code& ec) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  switch (mode) {
    case OpenMode::Read:
      handle = ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
      break;
    case OpenMode::Folder:
      // Folders open only with backup semantics; a plain file opened so is refused below.
      handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      break;
    case OpenMode::CreateNew:
      handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
      break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    ec = lastError();
    return FileHandle();
  }
  FileHandle file = adopt(handle);
  if (mode == OpenMode::Folder) {
    const auto info = describe(handle, ec);
    if (!info || info->kind != FileInfo::Kind::Directory) {
      if (info) ec = std::error_code(ERROR_DIRECTORY, std::system_category());
      return FileHandle();
    }
  }
  ec.clear();
  return file;
}

// Windows has no lookup relative to an open folder in its documented API, so the walk goes one name
// at a time from the folder's current path, opening each step itself rather than what it may point
// to, and refusing every reparse point (symbolic links, junctions), which could lead out. Each folder
// on the way stays open, without delete sharing, until the walk ends: it cannot be renamed or swapped
// for a junction between being checked and being walked through.
FileHandle openBelow(const FileHandle& folder, const std::vector<std::string>& names, std::error_code& ec) {
  for (const auto& name : names) {
    // ':' would name an alternate data stream of the file before it.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos) {
      ec = std::make_error_code(std::errc::invalid_argument);
      return FileHandle();
    }
  }
  std::wstring path = pathOf(raw(folder));
  if (path.empty()) {
    ec = lastError();
    return FileHandle();
  }
  std::vector<FileHandle> onTheWay;
  FileHandle current;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    const auto name = wide(names[i]);
    if (name.empty()) {
      ec = std::make_error_code(std::errc::invalid_argument);
      return FileHandle();
    }
    path.append(L"\\").append(name);
    HANDLE next = ::CreateFileW(path.c_str(), last ? GENERIC_READ : FILE_READ_ATTRIBUTES,
                                last ? kShareAll : FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (next == INVALID_HANDLE_VALUE) {
      ec = lastError();
      return FileHandle();
    }
    if (current) onTheWay.push_back(std::move(current));
    current = adopt(next);
    const auto info = describe(next, ec);
    if (!info) return FileHandle();
    if (info->kind == FileInfo::Kind::Link || (!last && info->kind != FileInfo::Kind::Directory)) {
      ec = std::error_code(ERROR_CANT_RESOLVE_FILENAME, std::system_category());
      return FileHandle();
    }
  }
  if (names.empty()) {
    HANDLE again = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (again == INVALID_HANDLE_VALUE) {
      ec = lastError();
      return FileHandle();
    }
    current = adopt(again);
  }
  ec.clear();
  return current;
}

std::optional<FileInfo> infoOf(const FileHandle& file, std::error_code& ec) { return describe(raw(file), ec); }

std::optional<FileInfo> infoOf(const fs::path& path, bool followLinks, std::error_code& ec) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    ec = lastError();
    return std::nullopt;
  }
  FileHandle closer = adopt(handle);
  return describe(handle, ec);
}

std::size_t readSome(const FileHandle& file, char* buffer, std::size_t size, std::error_code& ec) {
  DWORD got = 0;
  const auto want = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30));
  if (!::ReadFile(raw(file), buffer, want, &got, nullptr)) {
    ec = lastError();
    return 0;
  }
  ec.clear();
  return got;
}

void writeAll(const FileHandle& file, std::string_view bytes, std::error_code& ec) {
  ec.clear();
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
    if (!::WriteFile(raw(file), bytes.data(), want, &written, nullptr)) {
      ec = lastError();
      return;
    }
    bytes.remove_prefix(written);
  }
}

// Only the owner's write bit has a Windows meaning: without it the file is marked read-only.
void setPermissions(const FileHandle& file, std::uint32_t permissions, std::error_code& ec) {
  FILE_BASIC_INFO info{};
  if (!::GetFileInformationByHandleEx(raw(file), FileBasicInfo, &info, sizeof info)) {
    ec = lastError();
    return;
  }
  if (permissions & 0200) info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  else info.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  ec = ::SetFileInformationByHandle(raw(file), FileBasicInfo, &info, sizeof info) ? std::error_code() : lastError();
}

void syncFile(const FileHandle& file, std::error_code& ec) {
  ec = ::FlushFileBuffers(raw(file)) ? std::error_code() : lastError();
}

// NTFS journals its folder entries; a folder handle cannot be flushed without administrator rights.
void syncFolder(const fs::path&) {}

}  // namespace zarvok
