#pragma once

#include <optional>
#include <string>

namespace zarvok {

struct AppOptions {
  // Load the editor from a development server on this machine instead of the embedded files.
  std::optional<std::string> devServerUrl;
  // Let a WebDriver session drive the window. Off unless asked for.
  bool automation = false;
  // Under automation only: answer every file or folder picker with this path instead of showing
  // the toolkit's chooser, which a WebDriver session cannot reach.
  std::optional<std::string> automationPick;
  // Under automation only: answer every save dialog with this path; when it is an existing folder,
  // with the suggested name inside it, as if the author had accepted the suggestion there.
  std::optional<std::string> automationSave;
  // Print the start's milestones to standard output, and one line when the editor has painted its first frame.
  bool traceStartup = false;
  bool showHelp = false;
  bool showVersion = false;
  std::string error;  // why the command line was refused
};

AppOptions parseOptions(int argc, char** argv);
std::string usageText();

// "scheme://host[:port]" of an http(s) URL, or nothing.
std::optional<std::string> originOf(const std::string& url);

}  // namespace zarvok
