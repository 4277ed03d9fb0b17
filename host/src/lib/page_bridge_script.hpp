#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zarvok {

inline constexpr std::string_view kBridgeMessageHandler = "zarvokHost";
inline constexpr std::string_view kBytesEndpoint = "/.zarvok-host/bytes";
inline constexpr std::string_view kBytesKeyParameter = "key";
// Read-only URLs into a folder (file_grants.hpp): its token from kGrantEndpoint, then its files at
// kFilesEndpoint/<token>/<location>.
inline constexpr std::string_view kGrantEndpoint = "/.zarvok-host/grant";
inline constexpr std::string_view kFilesEndpoint = "/.zarvok-host/files";
// Files larger than this are written in pieces of this size ("write" and "part" parameters).
inline constexpr std::size_t kBytesPieceSize = 8 * 1024 * 1024;

// The script the host injects into the editor's top frame to define `window.zarvokHost` before any
// page script runs. Requests go to the message handler named kBridgeMessageHandler; file bytes go to
// `bytesOrigin` + kBytesEndpoint. Every request carries `key`.
//
// Why a key: WebKit shows the message handler to every frame of the page, a cross-origin iframe
// included, and tells the handler nothing about which frame posted. The script itself reaches the top
// frame only, so the key it closes over is what tells the editor's own requests from anyone else's.
std::string pageBridgeScript(std::string_view platform, std::string_view version, std::string_view bytesOrigin,
                             std::string_view key);

// A fresh random key (32 hex digits), one per run of the host.
std::string newBridgeKey();

// Compares in time independent of where the texts differ.
bool bridgeKeyMatches(std::string_view expected, std::string_view given);

}  // namespace zarvok
