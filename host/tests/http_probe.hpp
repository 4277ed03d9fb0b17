#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace zarvok::testing {

// A raw HTTP/1.1 exchange with 127.0.0.1:port, so tests control the exact bytes of the request
// target (no client library normalising "..", "%2e" or double slashes away).
struct HttpReply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;

  std::string header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

inline int connectLoopback(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline bool accepts(std::uint16_t port) {
  const int fd = connectLoopback(port);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Sends `text` as it is and returns every byte the server sends back until it closes.
inline std::optional<std::string> rawExchange(std::uint16_t port, const std::string& text) {
  const int fd = connectLoopback(port);
  if (fd < 0) return std::nullopt;
  ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  std::string raw;
  char buffer[8192];
  ssize_t got;
  while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) raw.append(buffer, static_cast<size_t>(got));
  ::close(fd);
  return raw;
}

// The first response in `raw`; its body is everything after the head.
inline std::optional<HttpReply> parseReply(const std::string& raw) {
  const auto headEnd = raw.find("\r\n\r\n");
  if (headEnd == std::string::npos || raw.compare(0, 9, "HTTP/1.1 ") != 0) return std::nullopt;
  HttpReply reply;
  reply.status = std::stoi(raw.substr(9, 3));
  size_t line = raw.find("\r\n") + 2;
  while (line < headEnd) {
    const auto end = raw.find("\r\n", line);
    const auto header = raw.substr(line, end - line);
    const auto colon = header.find(':');
    std::string name = header.substr(0, colon);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    reply.headers[name] = header.substr(header.find_first_not_of(' ', colon + 1));
    line = end + 2;
  }
  reply.body = raw.substr(headEnd + 4);
  return reply;
}

inline std::optional<HttpReply> request(std::uint16_t port, const std::string& target, const std::string& method = "GET",
                                        const std::string& extraHeaders = "") {
  const auto raw = rawExchange(port, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                      "\r\nConnection: close\r\n" +
                                      extraHeaders + "\r\n");
  if (!raw) return std::nullopt;
  return parseReply(*raw);
}

}  // namespace zarvok::testing
