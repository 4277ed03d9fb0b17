// Serves a folder on 127.0.0.1 for load tests and prints the port on the first line of stdout; ends
// when stdin closes. With --reference it serves the same folder through cpp-httplib's mount point
// instead, the yardstick the preview server's figures are compared with.
#include <httplib.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "zarvok/native/static_server.hpp"

int main(int argc, char** argv) {
  const bool reference = argc == 3 && std::string(argv[1]) == "--reference";
  if (argc != 2 && !reference) {
    std::cerr << "usage: serve_folder [--reference] FOLDER\n";
    return 2;
  }
  const std::string folder = argv[argc - 1];

  auto waitForStdinToClose = [] {
    std::string line;
    while (std::getline(std::cin, line)) {
    }
  };

  if (reference) {
    httplib::Server server;
    if (!server.set_mount_point("/", folder)) {
      std::cerr << "not a folder: " << folder << "\n";
      return 1;
    }
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return 1;
    std::thread serving([&] { server.listen_after_bind(); });
    std::printf("%d\n", port);
    std::fflush(stdout);
    waitForStdinToClose();
    server.stop();
    serving.join();
    return 0;
  }

  auto opened = zarvok::openLoopbackListener();
  if (!opened.ok()) {
    std::cerr << opened.error << "\n";
    return 1;
  }
  zarvok::StaticServer::Options options;
  options.log = [](std::string_view message) { std::cerr << message << "\n"; };
  auto server = zarvok::StaticServer::start(opened.listener, folder, options);
  std::printf("%d\n", server->port());
  std::fflush(stdout);
  waitForStdinToClose();
  server->stop();
  return 0;
}
