#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "expected.hpp"
#include "path_scope.hpp"

namespace zarvok {

// What the editor hands the host to write a game (an archive or the preview folder): an ordered list
// of entries, each a folder, a project file to copy by its project-relative path, or a range of the
// staging file into which the editor wrote every generated entry's bytes once.
struct PlanEntry {
  enum class Source { Folder, File, Staged };
  std::string name;
  Source source = Source::Folder;
  std::uint32_t mode = 0;
  std::filesystem::path file;  // resolved, inside the project folder
  std::uint64_t offset = 0;    // in the staging file
  std::uint64_t length = 0;
};

struct GamePlan {
  std::filesystem::path root;    // the project folder, resolved
  std::filesystem::path staged;  // resolved; empty when no entry is staged
  std::vector<PlanEntry> entries;
};

// Limits on what one plan may ask for; a plan beyond them is refused before anything is written.
struct PlanLimits {
  std::size_t maxEntries = 100000;
  std::size_t maxNameBytes = 1024;
  std::uint64_t maxStagedBytes = std::uint64_t(1) << 31;
};

// Whether `name` is an entry name that cannot leave the folder it is unpacked into: "/"-separated
// segments, none empty (a folder ends in one "/"), "." or "..", no backslash, colon or control character.
bool isSafeEntryName(const std::string& name, bool folder);

// Checks and resolves a plan received from the editor:
// { root, staged?, entries: [{ name, mode, folder: true } | { name, mode, file: "a/b.png" } |
//   { name, mode, staged: [offset, length] }] }. Every path is checked against `scope`, and every
// project file must resolve inside the project folder (no "..", no link leading out of it).
Expected<GamePlan> parseGamePlan(const nlohmann::json& args, const PathScope& scope, const PlanLimits& limits = {});

}  // namespace zarvok
