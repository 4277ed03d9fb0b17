#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "shell_config.hpp"

namespace zarvok::shell {

inline constexpr const char* kShellName = "ZarvokPlayer";
inline constexpr const char* kShellVersion = "0.1.0";
inline constexpr const char* kNoGameMessage =
    "Couldn't find a 'game' folder with index.html next to this app. Make sure ZarvokPlayer stays in the same "
    "folder it was unzipped into.";
inline constexpr const char* kServerFailedPrefix = "Couldn't start the local game server: ";

// What the platform layer is asked to show: one window with one web view.
struct WindowRequest {
  std::string label = "main";
  std::string title;
  double width = 0;
  double height = 0;
  std::string url;
  // The web view's storage for this game alone (local storage, IndexedDB, caches), kept between runs.
  std::filesystem::path dataFolder;
  std::filesystem::path cacheFolder;
};

// The few things that differ per operating system.
class ShellPlatform {
 public:
  virtual ~ShellPlatform() = default;
  // The running executable's own path, when the system can tell.
  virtual std::optional<std::filesystem::path> executablePath() = 0;
  // The native alert of a fatal error (the text has already gone to the error stream).
  virtual void showAlert(const std::string& message) = 0;
  // This user's folders for application data and caches (e.g. ~/.local/share and ~/.cache).
  virtual std::filesystem::path userDataFolder() = 0;
  virtual std::filesystem::path userCacheFolder() = 0;
  // Shows the window and runs until it is closed; the exit status. A window that cannot be made
  // is reported on the error stream by the platform and gives a non-zero status.
  virtual int runWindow(const WindowRequest& request) = 0;
};

// The folder holding the executable; "." when its path is unknown or has no parent.
std::filesystem::path resolveBaseFolder(const std::optional<std::filesystem::path>& executable);

// Saves must outlive the run, and the web view keeps them per origin: so every game gets a folder of
// its own for the web view's data, and a port of its own that stays the same from run to run.
// The identity comes from the game's meta.json (project name and author), so an updated build of
// the same game keeps its saves; a game without a name is told apart by where it lies.
struct GameIdentity {
  std::string key;         // what was hashed
  std::string folderName;  // e.g. "the-long-night-3f29c0a1b2d4e5f6"
  std::uint16_t preferredPort = 0;
};
GameIdentity gameIdentity(const std::filesystem::path& baseFolder);

// Writes the message and a line feed to `errors`, then shows the platform's alert.
void showFatalError(ShellPlatform& platform, std::ostream& errors, const std::string& message);

// The whole start-up, then the window until it closes; the process's exit status.
int runShell(ShellPlatform& platform, std::ostream& errors);

}  // namespace zarvok::shell
