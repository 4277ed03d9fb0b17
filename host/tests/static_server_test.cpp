/*
 * Checks StaticServer on its own, started on a fresh loopback listener over a temporary folder
 * holding index.html, a.txt and b.txt. Requests are written byte for byte with rawExchange or
 * request, so the tests can send malformed heads, wrong Host headers, pipelined requests and
 * partial heads. They cover refusal statuses, Host checking, ordered answers on one connection,
 * large files and ranges, readers that reset mid-file, idle timeouts and the connection limit.
 * Most tests then check that the server still serves.
 */
#include <gtest/gtest.h>
#include <sys/time.h>

#include <chrono>
#include <thread>

#include "http_probe.hpp"
#include "temp_folder.hpp"
#include "zarvok/native/static_server.hpp"

namespace zarvok {
namespace {
using testing::rawExchange;
using testing::parseReply;
using testing::request;
using testing::TempFolder;

// The Host line must carry this server's port, since AnswersOnlyRequestsThatNameThisLoopbackServer
// expects 421 without it.
std::string hostLine(std::uint16_t port) { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }

class StaticServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.write("index.html", "home");
    folder.write("a.txt", "first");
    folder.write("b.txt", "second");
  }

  // Each call opens its own listener; a failed open is reported with EXPECT, so start is still
  // called with it.
  std::unique_ptr<StaticServer> serve(StaticServer::Options options = {}) {
    auto opened = openLoopbackListener();
    EXPECT_TRUE(opened.ok()) << opened.error;
    return StaticServer::start(opened.listener, folder.path(), std::move(options));
  }

  // Waits for the server to close `fd` (recv returns 0); false when it is still open after 10 s.
  static bool closedByServer(int fd) {
    // Without the 10 s receive timeout, a server that never closes would hang the test; on timeout
    // recv returns -1 and the result is false.
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char byte;
    return ::recv(fd, &byte, 1, 0) == 0;
  }

  TempFolder folder;
};

TEST_F(StaticServerTest, RefusesMalformedRequestsAndKeepsServingOthers) {
  auto server = serve();
  const auto host = hostLine(server->port());
  struct Case {
    std::string name;
    std::string text;
    int status;
  };
  const Case cases[] = {
      {"garbage request line", "NOT HTTP AT ALL\r\n\r\n", 400},
      {"unknown protocol version", "GET / HTTP/2.0\r\n" + host + "\r\n", 400},
      {"header line without a colon", "GET / HTTP/1.1\r\nHost x\r\n\r\n", 400},
      {"length that is not a number", "GET / HTTP/1.1\r\n" + host + "Content-Length: ten\r\n\r\n", 400},
      {"head larger than 32 KiB", "GET / HTTP/1.1\r\n" + host + "X-Big: " + std::string(40 * 1024, 'a') + "\r\n\r\n", 431},
      {"body larger than 1 MiB", "GET / HTTP/1.1\r\n" + host + "Content-Length: 2000000\r\n\r\n", 413},
  };
  for (const auto& c : cases) {
    const auto raw = rawExchange(server->port(), c.text);
    ASSERT_TRUE(raw) << c.name;
    const auto reply = parseReply(*raw);
    ASSERT_TRUE(reply) << c.name << ": " << *raw;
    EXPECT_EQ(reply->status, c.status) << c.name;
    EXPECT_EQ(reply->header("connection"), "close") << c.name;

    // A fresh request after each bad one shows that the refusal ended only that connection.
    const auto after = request(server->port(), "/");
    ASSERT_TRUE(after) << "after " << c.name;
    EXPECT_EQ(after->body, "home") << "after " << c.name;
  }
}

TEST_F(StaticServerTest, AnswersOnlyRequestsThatNameThisLoopbackServer) {
  auto server = serve();
  const auto port = std::to_string(server->port());
  const std::pair<std::string, int> cases[] = {
      {"Host: 127.0.0.1:" + port + "\r\n", 200},
      {"Host: localhost:" + port + "\r\n", 200},
      {"Host: [::1]:" + port + "\r\n", 200},
      // What a page that rebound its own name to 127.0.0.1 sends.
      {"Host: rebound.example:" + port + "\r\n", 421},
      {"Host: 127.0.0.1\r\n", 421},
      {"Host: 127.0.0.1:1\r\n", 421},
      {"", 421},
      {"Host: 127.0.0.1:" + port + "\r\nHost: rebound.example:" + port + "\r\n", 421},
  };
  for (const auto& [hostHeaders, status] : cases) {
    const auto raw = rawExchange(server->port(), "GET /a.txt HTTP/1.1\r\nConnection: close\r\n" + hostHeaders + "\r\n");
    ASSERT_TRUE(raw) << hostHeaders;
    const auto reply = parseReply(*raw);
    ASSERT_TRUE(reply) << hostHeaders;
    EXPECT_EQ(reply->status, status) << hostHeaders;
    // Refusals carry no file content.
    EXPECT_EQ(reply->body, status == 200 ? "first" : "") << hostHeaders;
  }
}

TEST_F(StaticServerTest, AnswersRequestsOnOneConnectionInOrder) {
  auto server = serve();
  // Sent at once: the second request and the body of the first (which GET ignores) arrive together.
  const auto raw = rawExchange(server->port(),
                            "GET /a.txt HTTP/1.1\r\n" + hostLine(server->port()) + "Content-Length: 4\r\n\r\njunk"
                            "HEAD /b.txt HTTP/1.1\r\n" + hostLine(server->port()) + "\r\n"
                            "GET /b.txt HTTP/1.0\r\n" + hostLine(server->port()) + "\r\n");
  ASSERT_TRUE(raw);
  const auto first = raw->find("\r\n\r\nfirst");
  // Searching each from the previous match keeps the answers in order; b.txt is 6 bytes, so the
  // HEAD answer shows its length with no body.
  const auto head = raw->find("Content-Length: 6", first);
  const auto last = raw->find("\r\n\r\nsecond", head);
  EXPECT_NE(first, std::string::npos) << *raw;
  EXPECT_NE(head, std::string::npos) << *raw;
  EXPECT_NE(last, std::string::npos) << *raw;
  // The 4-byte body of the first GET is skipped, never echoed or read as the next request line.
  EXPECT_EQ(raw->find("junk"), std::string::npos);
  EXPECT_EQ(raw->substr(last + 4), "second");  // HTTP/1.0 without keep-alive: closed after it
}

TEST_F(StaticServerTest, SendsLargeFilesWholeAndInRanges) {
  // Far more than a socket buffer holds, so sending must wait for the reader many times over.
  std::string content(8 * 1024 * 1024, '\0');
  // Bytes vary with position, so a dropped, repeated or shifted chunk breaks the comparison, where
  // a file of one repeated byte would not.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7919) >> 5);
  folder.write("big.bin", content);
  auto server = serve();

  const auto whole = request(server->port(), "/big.bin");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body.size(), content.size());
  EXPECT_TRUE(whole->body == content);

  const auto middle = request(server->port(), "/big.bin", "GET", "Range: bytes=3000000-6999999\r\n");
  ASSERT_TRUE(middle);
  EXPECT_EQ(middle->status, 206);
  // The range is inclusive: 6999999 - 3000000 + 1 = 4000000 bytes.
  EXPECT_TRUE(middle->body == content.substr(3000000, 4000000));
}

TEST_F(StaticServerTest, OutlivesReadersThatHangUpMidFile) {
  folder.write("big.bin", std::string(8 * 1024 * 1024, 'x'));
  auto server = serve();
  for (int reader = 0; reader < 20; ++reader) {
    const int fd = testing::connectLoopback(server->port());
    ASSERT_GE(fd, 0);
    const std::string text = "GET /big.bin HTTP/1.1\r\n" + hostLine(server->port()) + "\r\n";
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    char some[4096];
    // Waiting for the first bytes makes sure the server is mid-send when the reader goes away.
    ASSERT_GT(::recv(fd, some, sizeof some, 0), 0);
    // Hang up first, then reset: writing on to such a peer raises SIGPIPE, which by default ends
    // the whole process (the editor, for the preview server).
    ::shutdown(fd, SHUT_WR);
    // Linger on with a zero timeout makes close send a reset instead of a normal close.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
  }
  const auto after = request(server->port(), "/");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, "home");
}

TEST_F(StaticServerTest, ClosesConnectionsThatStayIdle) {
  StaticServer::Options options;
  options.keepAliveMs = 50;
  options.headerTimeoutMs = 50;
  auto server = serve(options);

  const int silent = testing::connectLoopback(server->port());
  ASSERT_GE(silent, 0);
  // A connection that sends nothing is closed once the 50 ms timeouts pass.
  EXPECT_TRUE(closedByServer(silent));
  ::close(silent);

  const int halfway = testing::connectLoopback(server->port());
  ASSERT_GE(halfway, 0);
  // The head stops before its blank line, so the server is left waiting mid-request.
  const std::string partial = "GET / HTTP/1.1\r\nHost:";
  ::send(halfway, partial.data(), partial.size(), MSG_NOSIGNAL);
  EXPECT_TRUE(closedByServer(halfway));
  ::close(halfway);

  EXPECT_EQ(request(server->port(), "/")->status, 200);
}

TEST_F(StaticServerTest, TurnsAwayConnectionsBeyondTheLimit) {
  StaticServer::Options options;
  options.maxConnections = 1;
  auto server = serve(options);

  // An open connection that never sends anything takes the only slot, so the next request is
  // answered 503.
  const int holder = testing::connectLoopback(server->port());
  ASSERT_GE(holder, 0);
  const auto refused = request(server->port(), "/");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);

  ::close(holder);
  // The server notices the closed connection on its own time.
  std::optional<testing::HttpReply> served;
  // Up to 200 tries 10 ms apart, about two seconds, for the server to free the slot.
  for (int attempt = 0; attempt < 200; ++attempt) {
    served = request(server->port(), "/");
    if (served && served->status == 200) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
}

}  // namespace
}  // namespace zarvok
