/*
 * Turns the shell's JSON config text into a ShellConfig, all or nothing. parseShellConfig starts
 * from the struct's defaults and returns a fresh default object as soon as any check fails, so a
 * partly good file never yields a half-filled result. readShellConfig only bounds and loads the
 * file, then hands the bytes to the parser.
 */
#include "shell_config.hpp"

#include <cmath>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

namespace zarvok::shell {
namespace {

// 64 KiB; a larger file is not read at all, e.g. the 200 KiB file in the tests gives the defaults.
constexpr std::uintmax_t kMaxConfigBytes = 64 * 1024;

// A size must be a JSON number that is finite and above zero: 0, -5, true, null or "800" all fail,
// while integers and fractions such as 800.5 pass.
bool usableSize(const nlohmann::json& value) {
  return value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() > 0;
}

}  // namespace

ShellConfig parseShellConfig(std::string_view text) {
  // The parser keeps the last of two equal keys; the callback sees every key of the top object and
  // notices the second one.
  bool duplicate = false;
  std::set<std::string> seen;
  const auto callback = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    // Depth 1 holds the top object's own keys, so a key repeated inside a nested object is not
    // counted. insert's second is false when the key was already in seen.
    if (event == nlohmann::json::parse_event_t::key && depth == 1 && !seen.insert(parsed.get<std::string>()).second) {
      duplicate = true;
    }
    // Returning true keeps every value, so the callback only watches and never filters.
    return true;
  };
  // With exceptions off, bad or truncated text gives a discarded value instead of throwing.
  const auto json = nlohmann::json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object() || duplicate) return {};

  ShellConfig config;
  if (const auto it = json.find("title"); it != json.end()) {
    if (!it->is_string()) return {};
    config.title = it->get<std::string>();
  }
  if (const auto it = json.find("width"); it != json.end()) {
    if (!usableSize(*it)) return {};
    config.width = it->get<double>();
  }
  if (const auto it = json.find("height"); it != json.end()) {
    if (!usableSize(*it)) return {};
    config.height = it->get<double>();
  }
  return config;
}

ShellConfig readShellConfig(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  // file_size reports an error for a missing path and for anything that is not a regular file,
  // such as a folder.
  if (error || size > kMaxConfigBytes) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  // An empty file gives an empty string, which the parser rejects, so it too yields the defaults.
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return {};
  return parseShellConfig(text);
}

}  // namespace zarvok::shell
