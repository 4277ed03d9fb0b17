// The Windows side of socket_system.hpp and of openLoopbackListener (Winsock).
#include "../socket_system.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "zarvok/native/static_server.hpp"

namespace zarvok {
namespace {

std::string systemError(int code) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length && text ? std::string(text, length) : "error " + std::to_string(code);
  if (text) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

// Asio starts Winsock for its own objects, but the listener is opened before any of them exists.
bool winsockReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    WSADATA data;
    ready = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return ready;
}

}  // namespace

ListenerOutcome openLoopbackListener(std::uint16_t port) {
  ListenerOutcome outcome;
  if (!winsockReady()) {
    outcome.error = "bind failed: " + systemError(::WSAGetLastError());
    return outcome;
  }
  // Overlapped, so that Asio can adopt it into its completion port; not inherited by the window's
  // browser process.
  const SOCKET fd = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                 WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (fd == INVALID_SOCKET) {
    outcome.error = "bind failed: " + systemError(::WSAGetLastError());
    return outcome;
  }
  // SO_REUSEADDR would let another program bind the same port over ours on Windows; the exclusive
  // flag keeps the game's port to itself.
  const BOOL one = TRUE;
  ::setsockopt(fd, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    outcome.error = "bind failed: " + systemError(::WSAGetLastError());
    ::closesocket(fd);
    return outcome;
  }
  u_long nonBlocking = 1;
  if (::ioctlsocket(fd, FIONBIO, &nonBlocking) != 0) {
    outcome.error = "set_nonblocking failed: " + systemError(::WSAGetLastError());
    ::closesocket(fd);
    return outcome;
  }
  sockaddr_in bound{};
  int length = sizeof bound;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    outcome.error = "local_addr failed: " + systemError(::WSAGetLastError());
    ::closesocket(fd);
    return outcome;
  }
  outcome.listener = {static_cast<int>(fd), ntohs(bound.sin_port)};
  return outcome;
}

void closeListener(int listener) {
  if (listener >= 0) ::closesocket(static_cast<SOCKET>(listener));
}

// Winsock has no SIGPIPE: a send to a peer that hung up fails with an error code.
void blockBrokenPipeSignal() {}

SpanProgress sendFileSpan(int socket, const FileHandle& file, std::uint64_t& offset, std::uint64_t& remain,
                          std::vector<char>& buffer) {
  // TransmitFile would block or need an overlapped request of its own; a chunk read at the offset and
  // sent without waiting keeps the loop thread free, and what the socket refused is read again next time.
  constexpr std::size_t kChunk = 64 * 1024;
  buffer.resize(kChunk);
  const auto want = static_cast<DWORD>(std::min<std::uint64_t>(remain, buffer.size()));
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xffffffffULL);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (!::ReadFile(static_cast<HANDLE>(file.native()), buffer.data(), want, &got, &at) || got == 0) {
    return SpanProgress::Failed;
  }
  const int sent = ::send(static_cast<SOCKET>(socket), buffer.data(), static_cast<int>(got), 0);
  if (sent > 0) {
    offset += static_cast<std::uint64_t>(sent);
    remain -= static_cast<std::uint64_t>(sent);
    return SpanProgress::Sent;
  }
  if (sent == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) return SpanProgress::SocketFull;
  return SpanProgress::Failed;
}

}  // namespace zarvok
