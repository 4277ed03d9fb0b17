#pragma once

#include <cstdint>
#include <string_view>

namespace zarvok {

// Whether a request's Host header names this loopback server: "127.0.0.1", "localhost" or "[::1]"
// with exactly `port`. A web page the author has open elsewhere can point a name of its own at
// 127.0.0.1 (DNS rebinding) and so reach a loopback server as "its" origin; its requests then carry
// that name, and are refused here.
bool isLoopbackHost(std::string_view hostHeader, std::uint16_t port);

}  // namespace zarvok
