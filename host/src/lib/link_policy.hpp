#pragma once

#include <string_view>

namespace zarvok {

// Schemes the system's default handlers may open: web pages, mail and phone numbers.
bool isExternalScheme(std::string_view url);

// A click (or script request) that would open `url`, as the web view reports it.
struct LinkActivation {
  std::string_view url;
  bool newWindow = false;  // target "_blank" or a script opening a window
  unsigned mouseButton = 0;  // 0 when no mouse button made it (keyboard, script)
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool meta = false;
};

enum class LinkDecision {
  OpenExternally,  // hand the address to the system and keep the page where it is
  LeaveAlone,      // the web view does what it would do anyway
};

// Links that open a new window, or are clicked with Ctrl or Shift, go to the system when they are
// web, mail or phone addresses. Meta or Alt, other mouse buttons and other schemes are left alone.
LinkDecision decideLink(const LinkActivation& activation);

}  // namespace zarvok
