#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zarvok::shell {

// shell.config.json beside the executable: the window's title and inner size in logical pixels.
struct ShellConfig {
  std::string title = "Game";
  double width = 1024;
  double height = 768;
  bool operator==(const ShellConfig&) const = default;
};

// Fields it does not know are ignored. Anything wrong with the text (not JSON, not an object, a
// field of the wrong type, a field given twice, a size that is not a positive finite number) gives
// every default, not just the faulty field's.
ShellConfig parseShellConfig(std::string_view text);

// A missing or unreadable file gives the defaults too. Files larger than a generous bound are not
// read: the file is ours and holds three fields.
ShellConfig readShellConfig(const std::filesystem::path& file);

}  // namespace zarvok::shell
