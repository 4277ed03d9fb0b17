/*
 * Drives the shell from start to window close. It finds the folder beside the executable, requires
 * game/index.html there, reads the config, derives a per-game identity, opens a loopback listener,
 * serves game/ from it and asks the platform for one window on that address. The identity's key is
 * hashed once, and that hash gives both the storage folder's suffix and the preferred port, so
 * both stay the same for as long as the key does. Each fatal step reports through showFatalError
 * and returns 1 before any window is requested.
 */
#include "shell_startup.hpp"

#include <cctype>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "zarvok/native/static_server.hpp"

namespace zarvok::shell {
namespace {

// 1 MiB bound on meta.json; a larger file counts as one with no name.
constexpr std::uintmax_t kMaxMetaBytes = 1024 * 1024;
// Below the range Linux hands out for ephemeral ports (32768 and up), so a game's own port is rarely
// taken by some other program's outgoing connection.
constexpr std::uint16_t kFirstGamePort = 20000;
// With kFirstGamePort this spans ports 20000 to 29999.
constexpr std::uint16_t kGamePortCount = 10000;

// Folds each byte in by XOR, then multiplies, in 64 bits. The result depends only on the key's
// bytes, so it is the same on every run.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Lower-cases ASCII letters and digits and turns every run of other bytes (spaces, punctuation,
// each byte of a non-ASCII character) into one dash, with none at either end; e.g. "The Long
// Night" gives "the-long-night". It stops once 32 characters are out, and an empty result becomes
// "game".
std::string slug(std::string_view name) {
  std::string out;
  for (const unsigned char c : name) {
    if (out.size() >= 32) break;
    // The c < 0x80 test keeps bytes that a locale might call letters out of the slug.
    if (std::isalnum(c) && c < 0x80) out += static_cast<char>(std::tolower(c));
    else if (!out.empty() && out.back() != '-') out += '-';
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "game" : out;
}

nlohmann::json readMeta(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  // Missing, unreadable, oversized and unparsable files all end up as a value that is not an
  // object, which textAt treats as having no fields.
  if (error || size > kMaxMetaBytes) return {};
  std::ifstream in(file, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return {};
  return nlohmann::json::parse(text, nullptr, false);
}

// Reads json[group][field] as text; any missing level or wrong type gives an empty string.
std::string textAt(const nlohmann::json& json, const char* group, const char* field) {
  if (!json.is_object() || !json.contains(group) || !json[group].is_object()) return {};
  const auto& value = json[group].value(field, nlohmann::json());
  return value.is_string() ? value.get<std::string>() : std::string();
}

bool hasGamePage(const std::filesystem::path& base) {
  std::error_code error;
  // An error while checking counts as no page.
  return std::filesystem::exists(base / "game" / "index.html", error) && !error;
}

}  // namespace

std::filesystem::path resolveBaseFolder(const std::optional<std::filesystem::path>& executable) {
  // A bare file name such as "ZarvokPlayer" has no parent, so the working folder is used.
  if (!executable || executable->empty() || !executable->has_parent_path()) return ".";
  return executable->parent_path();
}

GameIdentity gameIdentity(const std::filesystem::path& baseFolder) {
  const auto meta = readMeta(baseFolder / "game" / "meta.json");
  const auto name = textAt(meta, "project", "name");
  GameIdentity identity;
  if (!name.empty()) {
    // The newline keeps name and author apart: name "A" with author "Bc" and name "Ab" with author
    // "c" give different keys. The version is not part of the key, so a new build keeps its saves.
    identity.key = "game:" + name + "\n" + textAt(meta, "project", "author");
  } else {
    std::error_code error;
    // Made absolute first, so the key does not depend on the working folder; weakly_canonical then
    // resolves whatever parts of the path exist.
    auto where = std::filesystem::weakly_canonical(std::filesystem::absolute(baseFolder, error), error);
    // UTF-8 on every system: a Windows path may hold characters its code page cannot.
    const auto utf8 = where.u8string();
    identity.key = "folder:" + std::string(utf8.begin(), utf8.end());
  }
  const auto hash = fnv1a(identity.key);
  // 16 hex digits plus the terminating null.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  // The slug is "game" when there is no name, so nameless games differ only in the hash.
  identity.folderName = slug(name) + "-" + hex;
  // E.g. a hash with hash % 10000 equal to 1234 gives port 21234.
  identity.preferredPort = static_cast<std::uint16_t>(kFirstGamePort + hash % kGamePortCount);
  return identity;
}

void showFatalError(ShellPlatform& platform, std::ostream& errors, const std::string& message) {
  errors << message << '\n';
  errors.flush();
  platform.showAlert(message);
}

int runShell(ShellPlatform& platform, std::ostream& errors) {
  const auto base = resolveBaseFolder(platform.executablePath());
  // Checked before the config and identity, so a folder without the page fails before anything
  // else is read.
  if (!hasGamePage(base)) {
    showFatalError(platform, errors, kNoGameMessage);
    return 1;
  }
  const auto config = readShellConfig(base / "shell.config.json");
  const auto identity = gameIdentity(base);

  auto outcome = openLoopbackListener(identity.preferredPort);
  if (!outcome.ok()) {
    // Taken by something else this time: the game still plays, but its saves from other runs live
    // at the other origin and are out of reach until the usual port is free again.
    errors << "port " << identity.preferredPort << " is in use; this run's saves are kept apart from the usual ones\n";
    // The second try asks for port 0. The port actually opened is read from the listener below.
    outcome = openLoopbackListener(0);
  }
  if (!outcome.ok()) {
    std::string text = outcome.error;
    // Keeps only what follows the first ": ", so an error "x: y" is shown as "y".
    if (const auto colon = text.find(": "); colon != std::string::npos) text = text.substr(colon + 2);
    showFatalError(platform, errors, kServerFailedPrefix + text);
    return 1;
  }
  // Taken from the listener, not from the identity, since the fallback may have opened another
  // port.
  const auto port = outcome.listener.port;

  StaticServer::Options options;
  options.name = "game";
  // Writes to the caller's errors stream, which outlives the server because the server is stopped
  // before runShell returns.
  options.log = [&errors](std::string_view line) { errors << line << '\n'; };
  auto server = StaticServer::start(outcome.listener, base / "game", std::move(options));

  WindowRequest request;
  request.title = config.title;
  request.width = config.width;
  request.height = config.height;
  request.url = "http://127.0.0.1:" + std::to_string(port) + "/";
  request.dataFolder = platform.userDataFolder() / "zarvok-player" / identity.folderName;
  request.cacheFolder = platform.userCacheFolder() / "zarvok-player" / identity.folderName;
  // Blocks until the window closes; the server keeps serving the whole time.
  const int status = platform.runWindow(request);
  // Stopped only once the window is gone; the startup test checks that the port no longer accepts.
  server->stop();
  return status;
}

}  // namespace zarvok::shell
