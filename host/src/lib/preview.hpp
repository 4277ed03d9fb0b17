#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "expected.hpp"
#include "path_scope.hpp"
#include "zarvok/native/static_server.hpp"

namespace zarvok {

// The host's one piece of preview state: the server task of the current preview, if any. The mutex
// is held only to take or store the handle, never while a server binds, serves or stops.
class PreviewState {
 public:
  PreviewState() = default;
  PreviewState(const PreviewState&) = delete;
  PreviewState& operator=(const PreviewState&) = delete;
  // The application ends: a running server ends with it.
  ~PreviewState() = default;

  std::unique_ptr<StaticServer> take();
  // Stores `server` and hands back whatever was stored before.
  std::unique_ptr<StaticServer> store(std::unique_ptr<StaticServer> server);

 private:
  std::mutex mutex_;
  std::unique_ptr<StaticServer> task_;
};

using PreviewLog = std::function<void(std::string_view)>;

// Stops any running preview, then serves `gameDir` on 127.0.0.1 at a port the system picks and
// returns it. Errors are "bind failed: ", "set_nonblocking failed: " or "local_addr failed: " with
// the system's text. A folder that does not exist, or lies outside `scope`, answers 404 to every
// request rather than failing the command.
Expected<int> startGamePreview(PreviewState& state, std::string_view gameDir, const PathScope& scope,
                               PreviewLog log = {});

// Stops the running preview, if any.
void stopGamePreview(PreviewState& state);

}  // namespace zarvok
