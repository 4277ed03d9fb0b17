#include "zarvok/native/static_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sendfile.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "zarvok/native/static_files.hpp"

namespace zarvok {
namespace {

constexpr std::size_t kMaxHeadBytes = 32 * 1024;
constexpr std::uint64_t kMaxDiscardedBody = 1024 * 1024;

std::string systemError(int code) { return std::strerror(code); }

bool setBlocking(int fd, bool blocking) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0) return false;
  return ::fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool containsTokenIgnoreCase(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const auto comma = list.find(',');
    auto item = list.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (equalsIgnoreCase(item, token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

struct RequestHead {
  std::string method;
  std::string target;
  int minorVersion = 1;
  std::vector<std::pair<std::string, std::string>> headers;

  std::string_view header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
      if (equalsIgnoreCase(key, name)) return value;
    }
    return {};
  }
  bool hasHeader(std::string_view name) const {
    for (const auto& entry : headers) {
      if (equalsIgnoreCase(entry.first, name)) return true;
    }
    return false;
  }
};

bool parseHead(std::string_view text, RequestHead& head) {
  const auto lineEnd = text.find("\r\n");
  const auto requestLine = text.substr(0, lineEnd);
  const auto sp1 = requestLine.find(' ');
  const auto sp2 = requestLine.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1) return false;
  head.method = requestLine.substr(0, sp1);
  head.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  const auto version = requestLine.substr(sp2 + 1);
  if (version == "HTTP/1.1") head.minorVersion = 1;
  else if (version == "HTTP/1.0") head.minorVersion = 0;
  else return false;
  if (head.method.empty() || head.target.empty()) return false;

  auto rest = lineEnd == std::string_view::npos ? std::string_view{} : text.substr(lineEnd + 2);
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    const auto line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
    if (line.empty()) continue;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    auto value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    head.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return true;
}

bool sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const auto sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool sendFileSpan(int socket, int file, std::uint64_t offset, std::uint64_t length) {
#ifdef __linux__
  auto position = static_cast<off_t>(offset);
  while (length > 0) {
    const auto sent = ::sendfile(socket, file, &position, length);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (sent == 0) return false;  // the file shrank under us
    length -= static_cast<std::uint64_t>(sent);
  }
  return true;
#else
  std::vector<char> buffer(64 * 1024);
  while (length > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
    const auto got = ::pread(file, buffer.data(), want, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if (!sendAll(socket, buffer.data(), static_cast<std::size_t>(got))) return false;
    offset += static_cast<std::uint64_t>(got);
    length -= static_cast<std::uint64_t>(got);
  }
  return true;
#endif
}

void sendSimple(int fd, int status) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + std::string(statusText(status)) +
                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  sendAll(fd, text.data(), text.size());
}

}  // namespace

ListenerOutcome openLoopbackListener() {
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
  address.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    outcome.error = "bind failed: " + systemError(errno);
    ::close(fd);
    return outcome;
  }
  if (!setBlocking(fd, false)) {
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

StaticServer::StaticServer(LoopbackListener listener, std::filesystem::path root, Options options)
    : listenFd_(listener.fd), port_(listener.port), root_(std::move(root)), options_(std::move(options)) {}

std::unique_ptr<StaticServer> StaticServer::start(LoopbackListener listener, std::filesystem::path root,
                                                  Options options) {
  std::unique_ptr<StaticServer> server(new StaticServer(listener, std::move(root), std::move(options)));
  if (!server->adopt()) {
    server->log("failed to adopt " + server->options_.name + " listener");
    ::close(server->listenFd_);
    server->listenFd_ = -1;
  }
  return server;
}

bool StaticServer::adopt() {
  if (listenFd_ < 0) return false;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return false;
  ::fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(pipeFds[1], F_SETFD, FD_CLOEXEC);
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  try {
    running_ = true;
    acceptThread_ = std::thread([this] { acceptLoop(); });
  } catch (const std::system_error&) {
    running_ = false;
    return false;
  }
  return true;
}

StaticServer::~StaticServer() { stop(); }

void StaticServer::log(std::string_view message) const {
  if (options_.log) options_.log(message);
}

void StaticServer::stop() {
  std::call_once(stopOnce_, [this] {
    if (wakeWrite_ >= 0) {
      const char byte = 1;
      [[maybe_unused]] auto written = ::write(wakeWrite_, &byte, 1);
    }
    if (acceptThread_.joinable()) acceptThread_.join();
    {
      std::lock_guard lock(mutex_);
      for (auto& connection : connections_) {
        if (connection.fd >= 0) ::shutdown(connection.fd, SHUT_RDWR);
      }
    }
    for (auto& connection : connections_) {
      if (connection.thread.joinable()) connection.thread.join();
    }
    connections_.clear();
    if (listenFd_ >= 0) ::close(listenFd_);
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
    listenFd_ = wakeRead_ = wakeWrite_ = -1;
    running_ = false;
  });
}

void StaticServer::reapFinished() {
  std::list<Connection> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      auto next = std::next(it);
      if (it->done) finished.splice(finished.end(), connections_, it);
      it = next;
    }
  }
  for (auto& connection : finished) connection.thread.join();
}

void StaticServer::acceptLoop() {
  pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  while (true) {
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      log(options_.name + " server crashed");
      break;
    }
    if (fds[1].revents != 0) break;
    if (fds[0].revents & (POLLERR | POLLNVAL)) {
      log(options_.name + " server crashed");
      break;
    }
    if (!(fds[0].revents & POLLIN)) continue;
    const int client = ::accept(listenFd_, nullptr, nullptr);
    if (client < 0) {
      const int error = errno;
      if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED || error == EPROTO) {
        continue;
      }
      if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
        ::poll(&fds[1], 1, 20);  // let connections finish before trying again
        continue;
      }
      log(options_.name + " server crashed");
      break;
    }
    ::fcntl(client, F_SETFD, FD_CLOEXEC);
    setBlocking(client, true);
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    reapFinished();
    std::lock_guard lock(mutex_);
    if (connections_.size() >= options_.maxConnections) {
      sendSimple(client, 503);
      ::close(client);
      continue;
    }
    auto& connection = connections_.emplace_back();
    connection.fd = client;
    try {
      connection.thread = std::thread([this, &connection] { serve(connection); });
    } catch (const std::system_error&) {
      ::close(client);
      connections_.pop_back();
    }
  }
  running_ = false;
}

void StaticServer::serve(Connection& connection) {
  const int fd = connection.fd;
  std::string buffer;
  char chunk[16 * 1024];

  // Reads more bytes into `buffer`; false when the peer left, the wait ran out or the server stops.
  auto readMore = [&](int timeoutMs) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    while (true) {
      const int ready = ::poll(fds, 2, timeoutMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || fds[1].revents != 0) return false;
      const auto got = ::recv(fd, chunk, sizeof chunk, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      buffer.append(chunk, static_cast<std::size_t>(got));
      return true;
    }
  };

  while (true) {
    std::size_t headEnd;
    bool complete = true;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (buffer.size() > kMaxHeadBytes) {
        sendSimple(fd, 431);
        complete = false;
        break;
      }
      if (!readMore(buffer.empty() ? options_.keepAliveMs : options_.headerTimeoutMs)) {
        complete = false;
        break;
      }
    }
    if (!complete) break;

    RequestHead head;
    if (!parseHead(std::string_view(buffer).substr(0, headEnd), head) || head.hasHeader("Transfer-Encoding")) {
      sendSimple(fd, 400);
      break;
    }
    std::uint64_t bodyLength = 0;
    if (const auto text = head.header("Content-Length"); !text.empty()) {
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), bodyLength);
      if (ec != std::errc{} || end != text.data() + text.size()) {
        sendSimple(fd, 400);
        break;
      }
      if (bodyLength > kMaxDiscardedBody) {
        sendSimple(fd, 413);
        break;
      }
    }
    const auto consumed = headEnd + 4 + bodyLength;
    while (buffer.size() < consumed) {
      if (!readMore(options_.headerTimeoutMs)) {
        complete = false;
        break;
      }
    }
    if (!complete) break;

    const auto connectionHeader = head.header("Connection");
    bool keepAlive = head.minorVersion == 1 ? !containsTokenIgnoreCase(connectionHeader, "close")
                                            : containsTokenIgnoreCase(connectionHeader, "keep-alive");
    auto response = planStaticResponse(root_, head.method, head.target, head.header("Range"));
    if (response.status == 405) keepAlive = false;

    std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       std::string(statusText(response.status)) + "\r\n";
    for (const auto& [name, value] : response.headers) text += name + ": " + value + "\r\n";
    text += "Content-Length: " + std::to_string(response.length) + "\r\n";
    text += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!sendAll(fd, text.data(), text.size())) break;
    if (response.sendBody && response.file && response.length > 0 &&
        !sendFileSpan(fd, response.file.get(), response.offset, response.length)) {
      break;
    }
    if (!keepAlive) break;
    buffer.erase(0, consumed);
  }

  {
    std::lock_guard lock(mutex_);
    ::close(connection.fd);
    connection.fd = -1;
  }
  connection.done = true;
}

}  // namespace zarvok
