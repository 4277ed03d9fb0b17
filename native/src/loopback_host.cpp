#include "zarvok/native/loopback_host.hpp"

#include <cctype>
#include <string>

namespace zarvok {

bool isLoopbackHost(std::string_view host, std::uint16_t port) {
  const std::string suffix = ":" + std::to_string(port);
  if (host.size() <= suffix.size() || host.substr(host.size() - suffix.size()) != suffix) return false;
  const auto name = host.substr(0, host.size() - suffix.size());
  if (name == "127.0.0.1" || name == "[::1]") return true;
  constexpr std::string_view kLocalhost = "localhost";
  if (name.size() != kLocalhost.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) != kLocalhost[i]) return false;
  }
  return true;
}

}  // namespace zarvok
