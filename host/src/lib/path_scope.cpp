/*
 * Turns a raw path into the absolute location it names by walking its components one at a time,
 * following symbolic links and applying ".." against what has already been resolved, and PathScope
 * keeps only results that fall inside its resolved folders. resolvePath follows every link, while
 * resolveEntry leaves a final link unfollowed. The allow, allowEntry and isTopFolder methods all
 * compare against folders resolved once in the constructor, so callers must pass paths resolved
 * the same way.
 */
#include "path_scope.hpp"

#include <deque>
#include <system_error>

namespace zarvok {
namespace fs = std::filesystem;

namespace {

// The number of links followed in one resolution is capped, so a link that points to itself, or a
// loop of links, ends in an error instead of running forever.
constexpr int kMaxLinks = 40;

Expected<fs::path> resolve(std::string_view raw, bool followLast) {
  if (raw.empty()) return Error::invalid("empty path");
  if (raw.find('\0') != std::string_view::npos) return Error::invalid("path contains a NUL character");
  fs::path input(raw);
  std::error_code ec;
  if (input.is_relative()) {
    input = fs::current_path(ec) / input;
    if (ec) return Error::failed("cannot resolve " + std::string(raw) + ": " + ec.message());
  }

  const fs::path relative = input.relative_path();
  // A deque lets a link's target components be spliced in front of the parts still to walk.
  std::deque<fs::path> pending(relative.begin(), relative.end());
  fs::path current = input.root_path();
  int links = 0;
  while (!pending.empty()) {
    const fs::path part = pending.front();
    pending.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // ".." is applied to the location resolved so far, not to the text. So with l linking to
      // /x/y, "l/.." gives /x, and ".." at the root stays at the root.
      current = current.parent_path();
      continue;
    }
    fs::path next = current / part;
    const bool last = pending.empty();
    const auto status = fs::symlink_status(next, ec);
    if (ec || !fs::is_symlink(status) || (last && !followLast)) {
      // Missing or unreadable entries cannot be links: the rest is taken as written.
      current = std::move(next);
      continue;
    }
    if (++links > kMaxLinks) return Error::failed("too many levels of symbolic links: " + std::string(raw));
    const auto target = fs::read_symlink(next, ec);
    if (ec) return Error::failed("cannot read link " + next.string() + ": " + ec.message());
    // An absolute target restarts from its root. A relative one continues from the folder holding
    // the link, because current was never advanced to next. For example, /a/l linking to ../b
    // resolves to /b.
    if (target.is_absolute()) current = target.root_path();
    const fs::path targetParts = target.relative_path();
    pending.insert(pending.begin(), targetParts.begin(), targetParts.end());
  }
  return current;
}

}  // namespace

Expected<fs::path> resolvePath(std::string_view raw) { return resolve(raw, true); }

Expected<fs::path> resolveEntry(std::string_view raw) {
  // "x/.." or "x/." name folders, not entries: nothing to keep unfollowed.
  const fs::path name = fs::path(raw).filename();
  // "x/..", "x/." and "x/" name folders, so they are resolved in full. Any other last component is
  // left unfollowed.
  return resolve(raw, name == ".." || name == "." || name.empty());
}

// The paths are compared component by component, so /home/u does not contain /home/uv. Empty
// components of the folder, as from a trailing slash, are skipped.
bool isWithin(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f) {
    if (f->empty()) continue;
    if (p == path.end() || *p != *f) return false;
    ++p;
  }
  return true;
}

// Folders that fail to resolve are dropped. If the list ends up empty, every path is refused.
PathScope::PathScope(const std::vector<fs::path>& folders) {
  for (const auto& folder : folders) {
    if (folder.empty()) continue;
    auto resolved = resolvePath(folder.string());
    if (resolved && resolved->is_absolute()) folders_.push_back(std::move(*resolved));
  }
}

// A resolution error passes through unchanged. Otherwise the first containing folder lets the path
// through.
Expected<fs::path> PathScope::check(std::string_view raw, Expected<fs::path> resolved) const {
  if (!resolved) return resolved.error();
  for (const auto& folder : folders_) {
    if (isWithin(*resolved, folder)) return resolved;
  }
  return Error::refused("path not allowed: " + std::string(raw));
}

Expected<fs::path> PathScope::allow(std::string_view raw) const { return check(raw, resolvePath(raw)); }

Expected<fs::path> PathScope::allowEntry(std::string_view raw) const { return check(raw, resolveEntry(raw)); }

// This uses exact equality with the resolved folders, so only an already resolved path can match.
bool PathScope::isTopFolder(const fs::path& resolved) const {
  for (const auto& folder : folders_) {
    if (resolved == folder) return true;
  }
  return false;
}

}  // namespace zarvok
