#include "preview.hpp"

namespace zarvok {

std::unique_ptr<StaticServer> PreviewState::take() {
  std::lock_guard lock(mutex_);
  return std::move(task_);
}

std::unique_ptr<StaticServer> PreviewState::store(std::unique_ptr<StaticServer> server) {
  std::lock_guard lock(mutex_);
  std::swap(task_, server);
  return server;
}

Expected<int> startGamePreview(PreviewState& state, std::string_view gameDir, const PathScope& scope,
                               PreviewLog log) {
  if (auto previous = state.take()) previous->stop();

  auto opened = openLoopbackListener();
  if (!opened.ok()) return Error::failed(opened.error);

  // An empty root serves nothing: every request is answered 404.
  auto allowed = scope.allow(gameDir);
  std::filesystem::path root = allowed ? *allowed : std::filesystem::path{};

  StaticServer::Options options;
  options.name = "preview";
  options.keepAliveMs = 2000;
  options.log = std::move(log);
  const auto port = opened.listener.port;
  auto server = StaticServer::start(opened.listener, std::move(root), std::move(options));

  // A start or stop that ran meanwhile may have stored its own server: the last to store wins.
  if (auto concurrent = state.store(std::move(server))) concurrent->stop();
  return static_cast<int>(port);
}

void stopGamePreview(PreviewState& state) {
  if (auto server = state.take()) server->stop();
}

}  // namespace zarvok
