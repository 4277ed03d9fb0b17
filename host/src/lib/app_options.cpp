/*
 * Turns the command line into AppOptions, stopping at the first refused argument with its reason
 * in error, and supplies the usage text and a URL's origin. Each flag is matched exactly. The two
 * automation paths and the dev-server URL take the next argument, and the dev-server URL may also
 * follow an equals sign. Checks that depend on the whole line, such as the automation paths
 * needing --automation, run only after the loop.
 */
#include "app_options.hpp"

#include <string_view>

#include "window_rules.hpp"

namespace zarvok {

// Returns early with error set and the remaining arguments unread, so callers must check error
// before trusting any other field.
AppOptions parseOptions(int argc, char** argv) {
  AppOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--automation") {
      options.automation = true;
    } else if (arg == "--automation-pick") {
      // A value flag given as the last argument has nothing to take, so it is refused rather than
      // reading past argv.
      if (i + 1 >= argc) {
        options.error = "--automation-pick needs a path";
        return options;
      }
      options.automationPick = argv[++i];
    } else if (arg == "--automation-save") {
      if (i + 1 >= argc) {
        options.error = "--automation-save needs a path";
        return options;
      }
      options.automationSave = argv[++i];
    } else if (arg == "--trace-startup") {
      options.traceStartup = true;
    } else if (arg == "--help" || arg == "-h") {
      options.showHelp = true;
    } else if (arg == "--version") {
      options.showVersion = true;
    } else if (arg == "--dev-server" || arg.substr(0, 13) == "--dev-server=") {
      std::string url;
      if (arg == "--dev-server") {
        if (i + 1 >= argc) {
          options.error = "--dev-server needs a URL";
          return options;
        }
        url = argv[++i];
      } else {
        url = std::string(arg.substr(13));
      }
      // The page it serves gets the whole bridge: only a server on this machine qualifies.
      if (!isLoopbackHttpUrl(url)) {
        options.error = "--dev-server must be an http URL on this machine, e.g. http://127.0.0.1:5173/";
        return options;
      }
      options.devServerUrl = url;
    } else {
      options.error = "unknown option: " + std::string(arg);
      return options;
    }
  }
  // Both checks run, so when both paths are given without --automation, the save message
  // overwrites the pick message.
  if (options.automationPick && !options.automation) {
    options.error = "--automation-pick is only allowed together with --automation";
  }
  if (options.automationSave && !options.automation) {
    options.error = "--automation-save is only allowed together with --automation";
  }
  return options;
}

std::string usageText() {
  return "Usage: zarvok [options]\n"
         "  --dev-server URL   show the editor from a development server on this machine\n"
         "                     (e.g. http://127.0.0.1:5173/) instead of the built-in files\n"
         "  --automation       allow a WebDriver session to drive the window\n"
         "  --automation-pick PATH  with --automation: answer folder and file pickers with PATH\n"
         "  --automation-save PATH  with --automation: answer save dialogs with PATH (a folder:\n"
         "                     the suggested name inside it)\n"
         "  --trace-startup    print where the start goes (\"mark <ms> <name>\" lines, ms since\n"
         "                     the process started), then \"first-paint <ms>\" once the editor has painted\n"
         "  --version          print the version\n";
}

std::optional<std::string> originOf(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return std::nullopt;
  const auto end = url.find_first_of("/?#", scheme + 3);
  return url.substr(0, end);
}

}  // namespace zarvok
