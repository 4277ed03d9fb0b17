/*
 * Decides from modifier keys, mouse button and scheme whether a link the web view is about to open
 * goes to the system instead.
 */
#include "link_policy.hpp"

#include <array>
#include <cctype>
#include <string>

namespace zarvok {

bool isExternalScheme(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  // The scheme is compared without regard to case, so "HTTPS:" counts; a URL with no colon is
  // never external.
  std::string scheme(url.substr(0, colon));
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto allowed : std::array<std::string_view, 4>{"http", "https", "mailto", "tel"}) {
    if (scheme == allowed) return true;
  }
  return false;
}

LinkDecision decideLink(const LinkActivation& activation) {
  if (activation.alt || activation.meta) return LinkDecision::LeaveAlone;
  if (activation.mouseButton > 1) return LinkDecision::LeaveAlone;
  // Only a new window, Ctrl or Shift reaches the scheme check.
  if (!activation.newWindow && !activation.ctrl && !activation.shift) return LinkDecision::LeaveAlone;
  return isExternalScheme(activation.url) ? LinkDecision::OpenExternally : LinkDecision::LeaveAlone;
}

}  // namespace zarvok
