#pragma once

#include "app_options.hpp"

namespace zarvok {

inline constexpr const char* kProductName = "Project Zarvok";
inline constexpr const char* kAppVersion = ZARVOK_VERSION;
inline constexpr const char* kBundleIdentifier = "dev.zarvok.ProjectZarvok";

// Runs the desktop application until its main window closes; returns the process exit status.
// Each platform provides its own implementation.
int runDesktopApp(int& argc, char**& argv, const AppOptions& options);

}  // namespace zarvok
