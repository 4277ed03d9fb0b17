#pragma once

#include <string>
#include <string_view>

namespace zarvok {

inline constexpr std::string_view kBridgeMessageHandler = "zarvokHost";
inline constexpr std::string_view kBytesEndpoint = "/.zarvok-host/bytes";

// The script that defines `window.zarvokHost` before any page script runs. Requests go to the
// message handler named kBridgeMessageHandler; file bytes go to `bytesOrigin` + kBytesEndpoint.
std::string bridgeScript(std::string_view platform, std::string_view version, std::string_view bytesOrigin);

}  // namespace zarvok
