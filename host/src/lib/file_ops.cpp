/*
 * Reads, writes, lists and removes files on paths that callers have already checked. Atomic writes
 * go to a randomly named temporary file beside the target, are synced, then renamed over it. A
 * process-wide registry of temporary files being written lets sweepTemporaryFiles remove leftovers
 * without touching a write still in progress. Errors become Error values, and a missing path is
 * reported as NotFound.
 */
#include "file_ops.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>

#include "zarvok/native/system_files.hpp"

namespace zarvok::files {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporarySuffix = ".zarvok-tmp";

Error codeError(std::string_view what, const fs::path& path, const std::error_code& ec) {
  std::string message = std::string(what) + " " + path.string() + ": " + ec.message();
  return ec == std::errc::no_such_file_or_directory ? Error::notFound(std::move(message))
                                                    : Error::failed(std::move(message));
}

// The seed is drawn once per process and each call advances the counter, so successive calls seed
// the generator differently. For "notes.txt" this gives a name like
// ".notes.txt.1a2b3c4d.zarvok-tmp".
std::string temporaryName(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  std::mt19937 generator(seed ^ (counter++ * 2654435761u));
  char suffix[9];
  std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(generator()));
  std::string name = ".";
  name.append(target.filename().string()).append(".").append(suffix).append(kTemporarySuffix);
  return name;
}

// Temporary files this process is writing right now: a sweep leaves them alone whatever their age.
struct Writing {
  std::mutex mutex;
  std::set<fs::path> paths;
};
Writing& writing() {
  static Writing instance;
  return instance;
}

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

Expected<std::string> readAll(const fs::path& path) {
  std::error_code ec;
  FileHandle file = openFile(path, OpenMode::Read, ec);
  if (!file) return codeError("cannot read", path, ec);
  const auto info = infoOf(file, ec);
  if (!info) return codeError("cannot read", path, ec);
  if (info->kind == FileInfo::Kind::Directory) return Error::failed("cannot read " + path.string() + ": is a directory");
  std::string bytes;
  // Only a regular file's size is trusted as a starting buffer; pipes and devices start empty and
  // grow.
  bytes.resize(info->kind == FileInfo::Kind::Regular ? static_cast<std::size_t>(info->size) : 0);
  std::size_t filled = 0;
  while (true) {
    // A full buffer doubles, to at least 64 KiB. A 10-byte file fills its 10-byte buffer on the
    // first read, grows once to 65536 to see the end (a read of 0), and is trimmed back to 10.
    if (filled == bytes.size()) bytes.resize(std::max<std::size_t>(bytes.size() * 2, 64 * 1024));
    const auto got = readSome(file, bytes.data() + filled, bytes.size() - filled, ec);
    if (ec) return codeError("cannot read", path, ec);
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
  return bytes;
}

struct AtomicWriter::State {
  fs::path target;
  fs::path temporary;
  FileHandle file;
  bool done = false;
};

AtomicWriter::AtomicWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

Expected<std::unique_ptr<AtomicWriter>> AtomicWriter::open(const fs::path& path) {
  std::error_code ec;
  const auto existing = infoOf(path, true, ec);
  if (existing && existing->kind == FileInfo::Kind::Directory) {
    return Error::failed("cannot write " + path.string() + ": is a directory");
  }
  auto state = std::make_unique<State>();
  state->target = path;
  // A clash with an existing name is retried with a new name up to 16 times; any other open error
  // ends the attempt at once.
  for (int attempt = 0; attempt < 16 && !state->file; ++attempt) {
    state->temporary = path.parent_path() / temporaryName(path);
    state->file = openFile(state->temporary, OpenMode::CreateNew, ec);
    if (!state->file && ec != std::errc::file_exists) return codeError("cannot write", path, ec);
  }
  if (!state->file) return Error::failed("cannot write " + path.string() + ": no free temporary name");
  {
    std::lock_guard lock(writing().mutex);
    writing().paths.insert(state->temporary);
  }
  // Created before setPermissions so that a failure there returns through the destructor, which
  // removes the temporary file.
  std::unique_ptr<AtomicWriter> writer(new AtomicWriter(std::move(state)));
  if (existing) {
    setPermissions(writer->state_->file, existing->permissions, ec);
    if (ec) return codeError("cannot write", path, ec);
  }
  return writer;
}

AtomicWriter::~AtomicWriter() {
  // Without a successful commit the temporary file is closed and deleted; in every case it leaves
  // the registry.
  if (!state_->done) {
    state_->file.close();
    std::error_code ignored;
    fs::remove(state_->temporary, ignored);
  }
  std::lock_guard lock(writing().mutex);
  writing().paths.erase(state_->temporary);
}

Status AtomicWriter::append(std::string_view bytes) {
  // Also refused after a failed commit, which has already closed the file, so a writer cannot be
  // used again after commit in either case.
  if (state_->done || !state_->file) return Error::failed("cannot write " + state_->target.string() + ": already finished");
  std::error_code ec;
  writeAll(state_->file, bytes, ec);
  if (ec) return codeError("cannot write", state_->target, ec);
  return success();
}

Status AtomicWriter::commit() {
  if (state_->done || !state_->file) return Error::failed("cannot write " + state_->target.string() + ": already finished");
  std::error_code ec;
  // The data reaches the disk and the file is closed before the rename, so the target is only
  // replaced by complete content; done stays false on any failure.
  syncFile(state_->file, ec);
  if (!ec) ec = state_->file.close();
  if (!ec) fs::rename(state_->temporary, state_->target, ec);
  if (ec) return codeError("cannot write", state_->target, ec);  // the destructor removes the temporary file
  state_->done = true;
  // The rename itself lives in the folder: make it durable too.
  syncFolder(state_->target.parent_path());
  return success();
}

Status writeAtomically(const fs::path& path, std::string_view bytes) {
  auto writer = AtomicWriter::open(path);
  if (!writer) return writer.error();
  // On a failed append or commit, the writer's destructor removes the temporary file as it goes
  // out of scope.
  if (auto appended = (*writer)->append(bytes); !appended) return appended;
  return (*writer)->commit();
}

bool isTemporaryName(std::string_view name) {
  // "." + at least one character + "." + 8 hex digits + the suffix
  constexpr std::size_t kTail = 1 + 8 + kTemporarySuffix.size();
  // kTail is "." plus 8 hex digits plus the 11-character suffix, 20 in all, so the shortest
  // accepted name has 22 characters, for example ".a.0000abcd.zarvok-tmp". Only lowercase hex is
  // accepted, as temporaryName writes it.
  if (name.size() < 2 + kTail || name.front() != '.') return false;
  if (name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix) return false;
  const auto tail = name.substr(name.size() - kTail);
  if (tail.front() != '.') return false;
  return std::all_of(tail.begin() + 1, tail.begin() + 9, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

std::size_t sweepTemporaryFiles(const fs::path& folder, std::chrono::seconds minimumAge, std::size_t maxEntries) {
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return 0;
  // Files modified after `newest` are too young: with a one-hour minimumAge and now at 10,000,000
  // ms, newest is 6,400,000, and a file modified at 7,000,000 stays.
  const auto newest = nowMs() - std::chrono::duration_cast<std::chrono::milliseconds>(minimumAge).count();
  std::size_t removed = 0;
  std::size_t seen = 0;
  // `seen` counts every entry visited, matching or not, so maxEntries bounds the walk itself.
  for (; it != fs::recursive_directory_iterator() && seen < maxEntries; it.increment(ec), ++seen) {
    if (ec) break;
    if (!isTemporaryName(it->path().filename().string())) continue;
    // Looked at without following links, so only a plain file with the temporary name is a
    // candidate.
    const auto info = infoOf(it->path(), false, ec);
    if (!info || info->kind != FileInfo::Kind::Regular || info->mtimeMs > newest) continue;
    {
      std::lock_guard lock(writing().mutex);
      if (writing().paths.count(it->path())) continue;
    }
    if (fs::remove(it->path(), ec)) ++removed;
  }
  return removed;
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
    std::error_code ignored;
    // Follow links, as the editor shows what a link points to; a dangling one lists as an empty file.
    auto info = infoOf(it->path(), true, ignored);
    if (!info) info = infoOf(it->path(), false, ignored);
    if (info) {
      entry.isDirectory = info->kind == FileInfo::Kind::Directory;
      entry.size = entry.isDirectory ? 0 : info->size;
      entry.mtimeMs = info->mtimeMs;
    }
    // An entry whose information cannot be read at all is still listed, with the defaults: not a
    // folder, size 0, time 0.
    entries.push_back(std::move(entry));
  }
  if (ec) return codeError("cannot list", path, ec);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

Expected<Metadata> metadata(const fs::path& path) {
  std::error_code ec;
  const auto info = infoOf(path, true, ec);
  if (!info) return codeError("cannot read metadata of", path, ec);
  Metadata result;
  result.isDirectory = info->kind == FileInfo::Kind::Directory;
  result.size = result.isDirectory ? 0 : info->size;
  result.mtimeMs = info->mtimeMs;
  return result;
}

Status remove(const fs::path& path, bool recursive) {
  std::error_code ec;
  // The link itself is examined, so removing a link never touches what it points to.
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
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return codeError("cannot move", from, ec);
  return success();
}

}  // namespace zarvok::files
