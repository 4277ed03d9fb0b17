// The POSIX side of socket_system.hpp and of openLoopbackListener (Linux and macOS).
#include "../socket_system.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sendfile.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "zarvok/native/static_server.hpp"

namespace zarvok {
namespace {

std::string systemError(int code) { return std::strerror(code); }

bool setNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

ListenerOutcome openLoopbackListener(std::uint16_t port) {
  ListenerOutcome outcome;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    outcome.error = "bind failed: " + systemError(errno);
    return outcome;
  }
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    outcome.error = "bind failed: " + systemError(errno);
    ::close(fd);
    return outcome;
  }
  if (!setNonBlocking(fd)) {
    outcome.error = "set_nonblocking failed: " + systemError(errno);
    ::close(fd);
    return outcome;
  }
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    outcome.error = "local_addr failed: " + systemError(errno);
    ::close(fd);
    return outcome;
  }
  outcome.listener = {fd, ntohs(bound.sin_port)};
  return outcome;
}

void closeListener(int listener) {
  if (listener >= 0) ::close(listener);
}

// sendfile has no MSG_NOSIGNAL: writing to a peer that hung up raises SIGPIPE, whose default action
// ends the whole process. Blocked in the server's own threads, it stays pending there and harmless,
// and the write fails with EPIPE like any other.
void blockBrokenPipeSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SpanProgress sendFileSpan(int socket, const FileHandle& file, std::uint64_t& offset, std::uint64_t& remain,
                          std::vector<char>& buffer) {
#ifdef __linux__
  (void)buffer;
  auto position = static_cast<off_t>(offset);
  const auto sent = ::sendfile(socket, file.native(), &position, remain);
  if (sent > 0) {
    offset += static_cast<std::uint64_t>(sent);
    remain -= static_cast<std::uint64_t>(sent);
    return SpanProgress::Sent;
  }
  if (sent < 0 && errno == EINTR) return SpanProgress::Sent;
  if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return SpanProgress::SocketFull;
  return SpanProgress::Failed;
#else
  // Read a chunk at the offset and send what the socket takes; the rest is read again next time.
  constexpr std::size_t kChunk = 64 * 1024;
  buffer.resize(kChunk);
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(remain, buffer.size()));
  ssize_t got;
  do {
    got = ::pread(file.native(), buffer.data(), want, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return SpanProgress::Failed;
#ifdef MSG_NOSIGNAL
  constexpr int kFlags = MSG_NOSIGNAL;
#else
  constexpr int kFlags = 0;  // SIGPIPE is blocked in the server's threads
#endif
  const auto sent = ::send(socket, buffer.data(), static_cast<std::size_t>(got), kFlags);
  if (sent > 0) {
    offset += static_cast<std::uint64_t>(sent);
    remain -= static_cast<std::uint64_t>(sent);
    return SpanProgress::Sent;
  }
  if (sent < 0 && errno == EINTR) return SpanProgress::Sent;
  if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return SpanProgress::SocketFull;
  return SpanProgress::Failed;
#endif
}

}  // namespace zarvok
