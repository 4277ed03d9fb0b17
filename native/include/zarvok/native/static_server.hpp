#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "zarvok/native/static_files.hpp"

namespace zarvok {

// A listening TCP socket on 127.0.0.1 at a port the system chose, in non-blocking mode.
struct LoopbackListener {
  int fd = -1;
  std::uint16_t port = 0;
};

// Either a listener or the reason there is none: "bind failed: ", "set_nonblocking failed: " or
// "local_addr failed: ", each followed by the system's error text.
struct ListenerOutcome {
  LoopbackListener listener;
  std::string error;
  bool ok() const { return listener.fd >= 0; }
};

// Port 0 lets the system choose; any other port is asked for as it is.
ListenerOutcome openLoopbackListener(std::uint16_t port = 0);

// Serves the files below a folder over HTTP/1.1 on an adopted listener (see planStaticResponse for
// what is answered; the folder is opened once, at the start), only to requests whose Host header
// names this loopback server (isLoopbackHost; others get 421), with Boost.Beast on a few Asio event loops of its own, each on its own thread;
// connections are served concurrently. Stopping closes the listener and every open connection at
// once, so the port is free and no connection lingers when stop() returns.
class StaticServer {
 public:
  struct Options {
    // Used in the two messages the server logs when it ends on its own:
    // "failed to adopt <name> listener" and "<name> server crashed".
    std::string name = "static";
    int keepAliveMs = 5000;
    int headerTimeoutMs = 10000;
    std::size_t maxConnections = 64;
    std::function<void(std::string_view)> log;
  };

  // Takes ownership of the listener. Never fails: a server that could not adopt the listener logs
  // why, closes it and is simply not running.
  static std::unique_ptr<StaticServer> start(LoopbackListener listener, std::filesystem::path root,
                                             Options options);
  StaticServer(const StaticServer&) = delete;
  StaticServer& operator=(const StaticServer&) = delete;
  ~StaticServer();

  void stop();
  std::uint16_t port() const { return port_; }
  bool running() const { return running_; }

 private:
  struct Loop;
  class Session;

  StaticServer(LoopbackListener listener, std::filesystem::path root, Options options);
  bool adopt();
  void accept();
  void log(std::string_view message) const;

  int listenFd_;
  std::uint16_t port_;
  ServedFolder root_;  // opened once, at the start
  Options options_;
  std::atomic<bool> running_{false};
  std::atomic<std::size_t> connections_{0};
  std::unique_ptr<Loop> loop_;
  std::once_flag stopOnce_;
};

}  // namespace zarvok
