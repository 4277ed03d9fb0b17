/*
 * Parses the command line, then prints usage and exits with 2 on an option error, prints help or
 * the version and exits with 0, or otherwise runs the desktop app.
 */
#include <cstdio>

#include "app_options.hpp"
#include "desktop_app.hpp"

int main(int argc, char** argv) {
  const auto options = zarvok::parseOptions(argc, argv);
  if (!options.error.empty()) {
    std::fprintf(stderr, "zarvok: %s\n%s", options.error.c_str(), zarvok::usageText().c_str());
    return 2;
  }
  if (options.showHelp) {
    std::fputs(zarvok::usageText().c_str(), stdout);
    return 0;
  }
  if (options.showVersion) {
    std::printf("%s %s\n", zarvok::kProductName, zarvok::kAppVersion);
    return 0;
  }
  return zarvok::runDesktopApp(argc, argv, options);
}
