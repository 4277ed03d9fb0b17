/*
 * Tells the preview window's label apart from others and accepts only plain http URLs on a
 * loopback host.
 */
#include "window_rules.hpp"

#include <array>
#include <cctype>

namespace zarvok {

bool isPreviewWindowLabel(std::string_view label) { return label == kPreviewWindowLabel; }

bool isLoopbackHttpUrl(std::string_view url) {
  for (const auto prefix : std::array<std::string_view, 3>{"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
    if (url.substr(0, prefix.size()) != prefix) continue;
    auto rest = url.substr(prefix.size());
    if (!rest.empty() && rest.front() == ':') {
      rest.remove_prefix(1);
      size_t digits = 0;
      while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
      if (digits == 0 || digits > 5) return false;
      rest.remove_prefix(digits);
    }
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
  }
  return false;
}

}  // namespace zarvok
