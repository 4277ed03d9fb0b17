#pragma once

#include <string_view>

namespace zarvok {

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kPreviewWindowLabel = "game-preview";

// The only window the editor may open or close is the game preview, and it only ever shows the
// preview server on this machine: http://127.0.0.1:<port>/... (or localhost).
bool isPreviewWindowLabel(std::string_view label);
bool isLoopbackHttpUrl(std::string_view url);

}  // namespace zarvok
