/*
 * Checks a game plan sent by the editor and turns it into a GamePlan whose paths are all resolved
 * through the PathScope. Entry names and project-relative paths are split on "/" by segmentsOf,
 * and each segment is vetted by isSafeSegment, so none can be "..", empty, or carry a backslash or
 * colon. Malformed input is thrown as an Error inside parseGamePlan and caught at its end.
 * Refusals from the scope are returned directly, and json exceptions become invalid-argument
 * errors too.
 */
#include "archive_plan.hpp"

#include <optional>
#include <system_error>

namespace zarvok {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Gives every shape or limit complaint the same invalid-argument prefix.
Error invalid(const std::string& message) { return Error::invalid("invalid argument: " + message); }

bool isSafeSegment(std::string_view segment) {
  if (segment.empty() || segment == "." || segment == "..") return false;
  for (const unsigned char c : segment) {
    // Control characters and DEL are refused along with backslash and colon.
    if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') return false;
  }
  return true;
}

// "a/b/c.png" as checked segments; null when any could lead elsewhere.
std::optional<std::vector<std::string>> segmentsOf(std::string_view text) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (true) {
    const auto slash = text.find('/', start);
    const auto segment = text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // An empty text, a leading or trailing slash, or "//" yields an empty segment, so "", "/a",
    // "a/" and "a//b" are all refused.
    if (!isSafeSegment(segment)) return std::nullopt;
    segments.emplace_back(segment);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return segments;
}

std::uint64_t unsignedOf(const json& value, const char* what) {
  // Accepts a non-negative signed json integer as well as an unsigned one. Floats, strings and
  // negatives such as -1 are refused, so get<std::uint64_t> never sees a negative.
  if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
    throw invalid(std::string(what) + " must be a whole number");
  }
  return value.get<std::uint64_t>();
}

}  // namespace

bool isSafeEntryName(const std::string& name, bool folder) {
  if (name.empty()) return false;
  std::string_view body(name);
  if (folder) {
    // A folder name must end in one slash. "img/" passes, while "img//" leaves "img/", whose empty
    // last segment is refused.
    if (body.back() != '/') return false;
    body.remove_suffix(1);
  }
  return segmentsOf(body).has_value();
}

Expected<GamePlan> parseGamePlan(const json& args, const PathScope& scope, const PlanLimits& limits) {
  try {
    GamePlan plan;
    const auto root = args.find("root");
    if (root == args.end() || !root->is_string()) throw invalid("root must be a string");
    // The root goes through the scope first, and each file entry is later joined onto this
    // resolved root.
    auto resolvedRoot = scope.allow(root->get<std::string>());
    if (!resolvedRoot) return resolvedRoot.error();
    plan.root = *resolvedRoot;

    std::uint64_t stagedSize = 0;
    const auto staged = args.find("staged");
    if (staged != args.end() && !staged->is_null()) {
      if (!staged->is_string()) throw invalid("staged must be a string");
      auto resolved = scope.allow(staged->get<std::string>());
      if (!resolved) return resolved.error();
      std::error_code ec;
      // The staged file's size is read once here and bounds every staged range checked below.
      const auto size = fs::file_size(*resolved, ec);
      if (ec) return Error::notFound("cannot read " + resolved->string() + ": " + ec.message());
      if (size > limits.maxStagedBytes) throw invalid("staged file too large");
      plan.staged = *resolved;
      stagedSize = size;
    }

    const auto entries = args.find("entries");
    if (entries == args.end() || !entries->is_array()) throw invalid("entries must be a list");
    // The count is checked before reserve, so an oversized list is refused without allocating for
    // it.
    if (entries->size() > limits.maxEntries) throw invalid("too many entries");
    plan.entries.reserve(entries->size());
    for (const auto& item : *entries) {
      if (!item.is_object()) throw invalid("each entry must be an object");
      PlanEntry entry;
      const auto name = item.find("name");
      if (name == item.end() || !name->is_string()) throw invalid("entry name must be a string");
      entry.name = name->get<std::string>();
      if (entry.name.size() > limits.maxNameBytes) throw invalid("entry name too long");
      const auto mode = item.find("mode");
      if (mode == item.end()) throw invalid("entry mode missing: " + entry.name);
      const auto modeValue = unsignedOf(*mode, "mode");
      // The mode must fit 16 bits because the archive writer places it in the high half of the
      // central header's external attributes.
      if (modeValue > 0xffff) throw invalid("mode out of range: " + entry.name);
      entry.mode = static_cast<std::uint32_t>(modeValue);

      const auto folder = item.find("folder");
      const auto file = item.find("file");
      const auto range = item.find("staged");
      // A folder value that is not a true boolean counts as not a folder, so the entry falls
      // through to file or staged.
      const bool isFolder = folder != item.end() && folder->is_boolean() && folder->get<bool>();
      if (!isSafeEntryName(entry.name, isFolder)) throw invalid("entry name not allowed: " + entry.name);
      if (isFolder) {
        entry.source = PlanEntry::Source::Folder;
      } else if (file != item.end()) {
        if (!file->is_string()) throw invalid("file must be a string: " + entry.name);
        const auto text = file->get<std::string>();
        // An overlong path is refused before splitting and gets the same message as an unsafe one.
        const auto segments = text.size() <= limits.maxNameBytes ? segmentsOf(text) : std::nullopt;
        if (!segments) throw invalid("project path not allowed: " + text);
        fs::path joined = plan.root;
        for (const auto& segment : *segments) joined /= segment;
        // The joined path is resolved by the scope, and the isWithin test below runs on that
        // resolved result rather than on the text.
        auto resolved = scope.allow(joined.string());
        if (!resolved) return resolved.error();
        // A link inside the project may point anywhere the scope allows; a game takes only the project's own files.
        if (!isWithin(*resolved, plan.root)) return Error::refused("path not allowed: " + text);
        entry.source = PlanEntry::Source::File;
        entry.file = std::move(*resolved);
      } else if (range != item.end()) {
        // The staged file is read from args before the entries loop, so any staged entry can rely
        // on plan.staged being set when one was given.
        if (plan.staged.empty()) throw invalid("staged entries need a staged file");
        if (!range->is_array() || range->size() != 2) throw invalid("staged must be [offset, length]");
        entry.source = PlanEntry::Source::Staged;
        entry.offset = unsignedOf((*range)[0], "offset");
        entry.length = unsignedOf((*range)[1], "length");
        // Written so it cannot overflow. With a size of 100, offset 90 and length 20, the check 20
        // > 100 - 90 refuses the entry, whereas offset + length could wrap for huge values.
        if (entry.offset > stagedSize || entry.length > stagedSize - entry.offset) {
          throw invalid("staged range outside the staged file: " + entry.name);
        }
      } else {
        throw invalid("entry needs folder, file or staged: " + entry.name);
      }
      plan.entries.push_back(std::move(entry));
    }
    return plan;
  } catch (const Error& error) {
    return error;
  } catch (const json::exception& e) {
    return invalid(e.what());
  }
}

}  // namespace zarvok
