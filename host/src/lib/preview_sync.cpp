/*
 * Brings a game folder in line with a plan of project files, generated byte ranges and folders. It
 * compares each entry against the state file left by the previous sync and skips entries that are
 * recorded identically and still intact at their destination. Changed project files are placed by
 * reflink, hard link or copy, in that order of preference, and generated files are written
 * atomically. Entries the plan no longer names are then removed, and the new state is saved last.
 */
#include "preview_sync.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "file_ops.hpp"

#if defined(__linux__)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace zarvok {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Builds every error in the same shape: the action, then the path, then the system's reason.
Error failedAt(std::string_view what, const fs::path& path, const std::error_code& ec) {
  return Error::failed(std::string(what) + " " + path.string() + ": " + ec.message());
}

// 64-bit FNV-1a and CRC-32 side by side: enough to tell a changed generated file from the last one.
std::string contentHash(std::string_view bytes) {
  std::uint64_t fnv = 1469598103934665603ull;
  for (const unsigned char c : bytes) {
    fnv ^= c;
    fnv *= 1099511628211ull;
  }
  uLong running = crc32(0L, Z_NULL, 0);
  // crc32 takes a uInt length, so the bytes are fed in pieces of at most 1 GiB. A 3 GiB buffer,
  // for example, takes three calls.
  for (std::size_t at = 0; at < bytes.size(); at += 1 << 30) {
    const auto n = std::min<std::size_t>(bytes.size() - at, 1 << 30);
    running = crc32(running, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(n));
  }
  char text[32];
  // The result is 16 hex digits of FNV followed by 8 of CRC, 24 characters in all, which fits the
  // buffer with its terminator. The mask keeps 32 bits where uLong is wider.
  std::snprintf(text, sizeof text, "%016llx%08lx", static_cast<unsigned long long>(fnv), running & 0xffffffffUL);
  return text;
}

// Exactly `length` bytes are read starting at `offset`. A file that cannot be opened is NotFound,
// and a short read is Failed.
Expected<std::string> readRange(const fs::path& file, std::uint64_t offset, std::uint64_t length) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error::notFound("cannot read " + file.string());
  in.seekg(static_cast<std::streamoff>(offset));
  std::string bytes(static_cast<std::size_t>(length), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(length))) return Error::failed("cannot read " + file.string());
  return bytes;
}

// A missing file, unparsable JSON (parsing runs without exceptions) or a wrong shape all yield an
// empty object, so every entry counts as new. Only the "files" map is returned.
json readState(const fs::path& stateFile) {
  std::ifstream in(stateFile, std::ios::binary);
  if (!in) return json::object();
  auto state = json::parse(in, nullptr, false);
  if (!state.is_object() || !state.contains("files") || !state["files"].is_object()) return json::object();
  return state["files"];
}

// Raw clock ticks are recorded only to compare against the same value on the next sync.
std::int64_t modifiedTicks(const fs::path& path, std::error_code& ec) {
  return static_cast<std::int64_t>(fs::last_write_time(path, ec).time_since_epoch().count());
}

// The destination still holds what the last sync put there (nobody replaced or removed it).
bool destinationIntact(const fs::path& to, std::uint64_t size) {
  std::error_code ec;
  const auto status = fs::symlink_status(to, ec);
  // The status is read without following links, so a link or a folder standing at the destination
  // does not count as intact.
  if (ec || status.type() != fs::file_type::regular) return false;
  return fs::file_size(to, ec) == size && !ec;
}

// Clears the way for a new file at `to`: whatever stands there (a file, a folder of an earlier game) goes.
Status clear(const fs::path& to) {
  std::error_code ec;
  const auto status = fs::symlink_status(to, ec);
  // An empty destination needs nothing. Anything else, a whole folder tree included, is removed.
  if (status.type() == fs::file_type::not_found) return success();
  fs::remove_all(to, ec);
  if (ec) return failedAt("cannot replace", to, ec);
  return success();
}

#if defined(__linux__)
bool cloneFile(const fs::path& from, const fs::path& to) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  // O_EXCL requires that the target does not exist yet.
  const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (target < 0) {
    ::close(source);
    return false;
  }
  const bool cloned = ::ioctl(target, FICLONE, source) == 0;
  ::close(target);
  ::close(source);
  // A failed clone removes the empty file it created, so the link and copy fallbacks start from
  // nothing.
  if (!cloned) ::unlink(to.c_str());
  return cloned;
}
#else
bool cloneFile(const fs::path&, const fs::path&) { return false; }
#endif

}  // namespace

Expected<CopyWay> placeProjectFile(const fs::path& from, const fs::path& to, bool allowLinks) {
  if (cloneFile(from, to)) return CopyWay::Cloned;
  std::error_code ec;
  if (allowLinks) {
    fs::create_hard_link(from, to, ec);
    if (!ec) return CopyWay::Linked;
    // If the link fails, for example across file systems, a byte copy is tried instead.
    ec.clear();
  }
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    // A source that vanished becomes NotFound, and the partly written destination is removed.
    const bool gone = ec == std::errc::no_such_file_or_directory;
    std::error_code ignored;
    fs::remove(to, ignored);
    std::string message = "Could not read " + from.string() + " while writing the game: " + ec.message();
    return gone ? Error::notFound(std::move(message)) : Error::failed(std::move(message));
  }
  return CopyWay::Copied;
}

Expected<SyncReport> syncGameFolder(const GamePlan& plan, const fs::path& folder, const fs::path& stateFile,
                                    bool allowLinks) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return failedAt("cannot create", folder, ec);
  const json before = readState(stateFile);
  json after = json::object();
  SyncReport report;
  std::set<std::string> keep;  // names relative to the folder, without a trailing "/"

  // Forget the last state first: a sync that fails halfway must not vouch for files it did not finish.
  fs::remove(stateFile, ec);

  for (const auto& entry : plan.entries) {
    std::string name = entry.name;
    if (entry.source == PlanEntry::Source::Folder) {
      // Folder entries end in "/". That character is dropped so the name matches the names the
      // directory walk produces.
      name.pop_back();
      keep.insert(name);
      const auto at = folder / fs::path(name);
      // An existing folder is kept together with its contents. Anything else at that place is
      // cleared before the folder is created.
      if (fs::symlink_status(at, ec).type() != fs::file_type::directory) {
        if (auto cleared = clear(at); !cleared) return cleared.error();
        fs::create_directories(at, ec);
        if (ec) return failedAt("cannot create", at, ec);
      }
      continue;
    }
    // the file and every folder above it, whether or not the plan names those folders
    for (auto slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
      // For "a/b/c.png", this keeps "a" and "a/b" as well.
      keep.insert(name.substr(0, slash));
    }
    keep.insert(name);
    const auto to = folder / fs::path(name);
    const auto last = before.find(name);
    const json* recorded = last != before.end() && last->is_object() ? &*last : nullptr;
    fs::create_directories(to.parent_path(), ec);
    if (ec) return failedAt("cannot create", to.parent_path(), ec);

    if (entry.source == PlanEntry::Source::File) {
      const auto size = fs::file_size(entry.file, ec);
      // The modification time is read only when the size was read, so a missing source reports its
      // first error.
      const auto mtime = ec ? 0 : modifiedTicks(entry.file, ec);
      if (ec) return Error::notFound("Could not read " + entry.file.string() + " while writing the game: " + ec.message());
      json state = {{"src", entry.file.string()}, {"size", size}, {"mtime", mtime}};
      // A file is unchanged only when its source, size and mtime all equal the record and the
      // destination is intact. An edit that keeps the size but changes the mtime is taken again.
      if (recorded && *recorded == state && destinationIntact(to, size)) {
        ++report.unchanged;
      } else {
        if (auto cleared = clear(to); !cleared) return cleared.error();
        auto way = placeProjectFile(entry.file, to, allowLinks);
        if (!way) return way.error();
        // The counter that grows is picked by how the file was placed.
        ++(*way == CopyWay::Cloned ? report.cloned : *way == CopyWay::Linked ? report.linked : report.copied);
      }
      after[name] = std::move(state);
    } else {
      auto bytes = readRange(plan.staged, entry.offset, entry.length);
      if (!bytes) return bytes.error();
      json state = {{"hash", contentHash(*bytes)}, {"size", bytes->size()}};
      if (recorded && *recorded == state && destinationIntact(to, bytes->size())) {
        ++report.unchanged;
      } else {
        // A hard link of an earlier sync stands here perhaps: replace the entry, never write through it.
        if (auto cleared = clear(to); !cleared) return cleared.error();
        if (auto written = files::writeAtomically(to, *bytes); !written) return written.error();
        ++report.written;
      }
      after[name] = std::move(state);
    }
  }

  // What an earlier game left that this one does not have: files first, then folders left empty.
  std::vector<fs::path> stale;
  // Paths not in keep are collected. A stale real folder is not descended into, because removing
  // it takes its contents too.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const auto relative = it->path().lexically_relative(folder).generic_string();
    if (!keep.count(relative)) {
      stale.push_back(it->path());
      if (it->is_directory() && !it->is_symlink()) it.disable_recursion_pending();
    }
  }
  // A listing error stops the sync before anything is removed.
  if (ec) return failedAt("cannot list", folder, ec);
  for (const auto& path : stale) {
    // Whether the path is a folder is read before removal, since afterwards it is gone.
    const bool isFolder = fs::symlink_status(path, ec).type() == fs::file_type::directory;
    const auto count = fs::remove_all(path, ec);
    if (ec) return failedAt("cannot remove", path, ec);
    // remove_all counts the folder itself, so one is subtracted. For a stale folder holding two
    // files, 3 becomes 2.
    report.removed += isFolder ? (count > 0 ? count - 1 : 0) : count;
  }

  // The state is written only after every step succeeded, so the next sync trusts only a complete
  // run.
  if (auto saved = files::writeAtomically(stateFile, json{{"version", 1}, {"files", after}}.dump()); !saved) return saved.error();
  return report;
}

}  // namespace zarvok
