#include "zarvok/native/static_server.hpp"

#include <utility>  // before Beast: g++ 12 in C++20 mode needs it

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "zarvok/native/loopback_host.hpp"
#include "zarvok/native/static_files.hpp"
#include "socket_system.hpp"

namespace zarvok {
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using std::chrono::milliseconds;

namespace {

constexpr std::uint32_t kMaxHeadBytes = 32 * 1024;
constexpr std::uint64_t kMaxDiscardedBody = 1024 * 1024;
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr milliseconds kLingerAfterRefusal{1000};

std::string_view view(beast::string_view text) { return {text.data(), text.size()}; }

// Enough threads that one slow disk read does not hold up every other connection.
unsigned loopThreads() { return std::clamp(std::thread::hardware_concurrency(), 2u, 4u); }

// The answer a failed read deserves: a status when the request itself was at fault, nothing when
// the peer left or went quiet (then the connection just closes).
std::optional<http::status> answerToBadRequest(const beast::error_code& ec) {
  if (ec == http::error::header_limit) return http::status::request_header_fields_too_large;
  if (ec == http::error::body_limit) return http::status::payload_too_large;
  const bool parseError = ec.category() == beast::error_code(http::error::bad_target).category();
  if (parseError && ec != http::error::end_of_stream && ec != http::error::partial_message) {
    return http::status::bad_request;
  }
  return std::nullopt;
}

// Accept failures that concern one would-be connection only.
bool passingAcceptError(const beast::error_code& ec) {
  using boost::system::errc::errc_t;
  for (auto e : {errc_t::connection_aborted, errc_t::protocol_error, errc_t::interrupted,
                 errc_t::operation_would_block, errc_t::resource_unavailable_try_again}) {
    if (ec == e) return true;
  }
  return false;
}

// Accept failures that pass once open connections finish.
bool exhaustionAcceptError(const beast::error_code& ec) {
  using boost::system::errc::errc_t;
  for (auto e : {errc_t::too_many_files_open, errc_t::too_many_files_open_in_system, errc_t::no_buffer_space,
                 errc_t::not_enough_memory}) {
    if (ec == e) return true;
  }
  return false;
}

}  // namespace

// The server's event loops: one single-threaded context per thread, each connection kept on one of
// them, so a connection's work never hops between threads. The first loop also accepts.
struct StaticServer::Loop {
  explicit Loop(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
      contexts.push_back(std::make_unique<net::io_context>(1));
      // A loop without connections yet must keep waiting for some, not return at once.
      idle.push_back(net::make_work_guard(*contexts.back()));
    }
    acceptor.emplace(*contexts.front());
    retry.emplace(*contexts.front());
  }
  // The threads must have been joined. The listener closes first; then each context drops its
  // pending operations, which ends every session and so closes its connection.
  ~Loop() {
    idle.clear();
    retry.reset();
    acceptor.reset();
    contexts.clear();
  }
  net::io_context& nextContext() { return *contexts[next++ % contexts.size()]; }
  void stopAll() {
    for (auto& context : contexts) context->stop();
  }

  std::vector<std::unique_ptr<net::io_context>> contexts;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> idle;
  std::optional<tcp::acceptor> acceptor;
  std::optional<net::steady_timer> retry;
  std::vector<std::thread> threads;
  std::size_t next = 0;  // touched by the accepting loop only
};

// One connection: reads requests one after another and answers each from planStaticResponse.
class StaticServer::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(StaticServer& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {
    ++server_.connections_;
    // sendfile below must never block a loop thread.
    beast::error_code ignored;
    stream_.socket().native_non_blocking(true, ignored);
  }
  ~Session() { --server_.connections_; }

  void serve() {
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->awaitRequest(); });
  }

  void turnAway() {
    net::dispatch(stream_.get_executor(),
                  [self = shared_from_this()] { self->answerAndClose(http::status::service_unavailable); });
  }

 private:
  // An idle keep-alive connection may wait keepAliveMs for a request to begin; once it has begun,
  // the whole request must arrive within headerTimeoutMs.
  void awaitRequest() {
    if (buffer_.size() > 0) return readRequest();
    stream_.expires_after(milliseconds(server_.options_.keepAliveMs));
    stream_.async_read_some(buffer_.prepare(kReadChunk),
                            [self = shared_from_this()](beast::error_code ec, std::size_t got) {
                              if (ec) return self->close();
                              self->buffer_.commit(got);
                              self->readRequest();
                            });
  }

  void readRequest() {
    parser_.emplace();
    parser_->header_limit(kMaxHeadBytes);
    parser_->body_limit(kMaxDiscardedBody);
    stream_.expires_after(milliseconds(server_.options_.headerTimeoutMs));
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRequest(ec); });
  }

  void onRequest(const beast::error_code& ec) {
    if (ec) {
      if (const auto status = answerToBadRequest(ec)) return answerAndClose(*status);
      return close();
    }
    const auto& request = parser_->get();
    if (request.version() != 10 && request.version() != 11) return answerAndClose(http::status::bad_request);
    if (request.count(http::field::host) != 1 || !isLoopbackHost(view(request[http::field::host]), server_.port_)) {
      return answerAndClose(http::status::misdirected_request);
    }

    auto planned = planStaticResponse(server_.root_, view(request.method_string()), view(request.target()),
                                      view(request[http::field::range]));
    const bool keepAlive = request.keep_alive() && planned.status != 405;
    auto& response = response_.emplace(static_cast<http::status>(planned.status), 11);
    for (const auto& [name, value] : planned.headers) response.set(name, value);
    // Beast writes the head only; the body goes straight from the file (a HEAD answer states the
    // length GET would send).
    response.content_length(planned.length);
    if (planned.sendBody && planned.file) {
      file_ = std::move(planned.file);
      fileOffset_ = planned.offset;
      fileRemain_ = planned.length;
    }
    send(keepAlive);
  }

  void answerAndClose(http::status status) {
    auto& response = response_.emplace(status, 11);
    response.content_length(0);
    lingerOnClose_ = true;
    send(false);
  }

  void send(bool keepAlive) {
    response_->set(http::field::connection, keepAlive ? "keep-alive" : "close");
    // A media element may stop reading for a while; stop() still ends the connection at once.
    stream_.expires_never();
    http::async_write(stream_, *response_,
                      [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
                        self->response_.reset();
                        if (ec) return self->close();
                        self->sendFile(keepAlive);
                      });
  }

  // The file's span, copied by the kernel where it can; the socket is waited on whenever its send
  // buffer is full, so one slow reader never holds a thread.
  void sendFile(bool keepAlive) {
    auto& socket = stream_.socket();
    while (fileRemain_ > 0) {
      switch (sendFileSpan(socket.native_handle(), file_, fileOffset_, fileRemain_, chunk_)) {
        case SpanProgress::Sent:
          continue;
        case SpanProgress::SocketFull:
          return socket.async_wait(tcp::socket::wait_write,
                                   [self = shared_from_this(), keepAlive](beast::error_code waitError) {
                                     if (waitError) return self->close();
                                     self->sendFile(keepAlive);
                                   });
        case SpanProgress::Failed:
          return close();  // an error, or the file shrank while it was being sent
      }
    }
    file_ = FileHandle();
    if (!keepAlive) return close();
    awaitRequest();
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    if (lingerOnClose_) {
      lingerOnClose_ = false;
      stream_.expires_after(kLingerAfterRefusal);
      drain();
    }
  }

  // A refused peer may still be sending. Reading on for a moment keeps its unread bytes from
  // turning the close into a reset, which could make it lose the answer it was given.
  void drain() {
    buffer_.clear();
    stream_.async_read_some(buffer_.prepare(kReadChunk), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (!ec) self->drain();
    });
  }

  StaticServer& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::empty_body>> response_;
  FileHandle file_;
  std::uint64_t fileOffset_ = 0;
  std::uint64_t fileRemain_ = 0;
  bool lingerOnClose_ = false;
  std::vector<char> chunk_;  // for systems that cannot send straight from the file
};

StaticServer::StaticServer(LoopbackListener listener, std::filesystem::path root, Options options)
    : listenFd_(listener.fd), port_(listener.port), root_(ServedFolder::open(root)), options_(std::move(options)) {}

std::unique_ptr<StaticServer> StaticServer::start(LoopbackListener listener, std::filesystem::path root,
                                                  Options options) {
  std::unique_ptr<StaticServer> server(new StaticServer(listener, std::move(root), std::move(options)));
  if (!server->adopt()) {
    server->log("failed to adopt " + server->options_.name + " listener");
    closeListener(server->listenFd_);
    server->listenFd_ = -1;
  }
  return server;
}

bool StaticServer::adopt() {
  if (listenFd_ < 0) return false;
  try {
    loop_ = std::make_unique<Loop>(loopThreads());
    beast::error_code ec;
    loop_->acceptor->assign(tcp::v4(), listenFd_, ec);
    if (ec) {
      loop_.reset();
      return false;
    }
    listenFd_ = -1;  // the acceptor owns it now
    running_ = true;
    accept();
    for (auto& context : loop_->contexts) {
      loop_->threads.emplace_back([this, &context = *context] {
        blockBrokenPipeSignal();
        try {
          context.run();
        } catch (const std::exception&) {
          log(options_.name + " server crashed");
          running_ = false;
          loop_->stopAll();
        }
      });
    }
  } catch (const std::exception&) {
    if (loop_) {
      loop_->stopAll();
      for (auto& thread : loop_->threads) thread.join();
      loop_.reset();
    }
    running_ = false;
    return false;
  }
  return true;
}

void StaticServer::accept() {
  loop_->acceptor->async_accept(loop_->nextContext(), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted) return;
    if (ec) {
      if (passingAcceptError(ec)) return accept();
      if (exhaustionAcceptError(ec)) {
        loop_->retry->expires_after(milliseconds(20));
        loop_->retry->async_wait([this](beast::error_code waitError) {
          if (!waitError) accept();
        });
        return;
      }
      log(options_.name + " server crashed");
      running_ = false;
      return;
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    auto session = std::make_shared<Session>(*this, std::move(socket));
    if (connections_ > options_.maxConnections) session->turnAway();
    else session->serve();
    accept();
  });
}

StaticServer::~StaticServer() { stop(); }

void StaticServer::log(std::string_view message) const {
  if (options_.log) options_.log(message);
}

void StaticServer::stop() {
  std::call_once(stopOnce_, [this] {
    if (loop_) {
      loop_->stopAll();
      for (auto& thread : loop_->threads) thread.join();
      loop_.reset();
    }
    closeListener(listenFd_);
    listenFd_ = -1;
    running_ = false;
  });
}

}  // namespace zarvok
