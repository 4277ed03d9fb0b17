#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "expected.hpp"
#include "file_ops.hpp"
#include "path_scope.hpp"
#include "platform.hpp"
#include "preview.hpp"
#include "task_runtime.hpp"

namespace zarvok {

// The game folder Play writes (below the temporary folder), and the record of what it holds.
inline constexpr const char* kPreviewFolderName = "zarvok-preview";
inline constexpr const char* kPreviewStateName = ".zarvok-preview.sync.json";

struct BridgeConfig {
  std::vector<std::filesystem::path> allowedFolders;
  std::filesystem::path tempDir;
  std::size_t workerThreads = 4;
  PreviewLog log;
  // Where new projects go until the author picks another place; the first allowed folder when empty.
  std::filesystem::path documentsDir;
};

// Answers the editor's requests: the host's two preview commands and the platform operations under
// their permissions. Requests arrive on the main thread; file work runs on the task runtime, window
// and dialog work on the main thread, and every answer is delivered on the main thread.
class Bridge {
 public:
  // Success carries the result as JSON text; failure carries the error string.
  using Reply = std::function<void(bool ok, std::string payload)>;
  using Done = std::function<void(Expected<nlohmann::json>)>;

  Bridge(Platform& platform, BridgeConfig config);
  ~Bridge();

  void invoke(std::string_view command, const nlohmann::json& args, Reply reply);

  // File contents as raw bytes, for the binary transport.
  void readBytes(std::string path, std::function<void(Expected<std::string>)> done);
  void writeBytes(std::string path, std::string bytes, std::function<void(Status)> done);

  // A write whose bytes arrive in pieces (a request body): begin, append each piece once the one
  // before is done, then finish. Only the piece in flight is held in memory; the file changes at
  // finish, and a write dropped before that leaves it as it was.
  using StreamedWrite = std::shared_ptr<files::AtomicWriter>;
  void beginWrite(std::string path, std::function<void(Expected<StreamedWrite>)> done);
  void appendWrite(StreamedWrite write, std::string piece, std::function<void(Status)> done);
  void finishWrite(StreamedWrite write, std::function<void(Status)> done);

  const PathScope& scope() const { return scope_; }

 private:
  enum class Where { Worker, Main };
  struct Command {
    Where where;
    std::function<void(const nlohmann::json& args, Done done)> run;
  };

  void registerFileCommands();
  void registerPlatformCommands();
  void registerPreviewCommands();
  void registerGameCommands();
  void add(std::string name, Where where, std::function<void(const nlohmann::json&, Done)> run);

  Platform& platform_;
  PathScope scope_;
  std::filesystem::path tempDir_;
  std::filesystem::path documentsDir_;
  PreviewLog log_;
  std::map<std::string, Command, std::less<>> commands_;
  std::atomic<bool> archiveBusy_{false};
  std::atomic<double> archiveProgress_{0};
  std::atomic<bool> syncBusy_{false};
  // Declared last so it is destroyed first: no task outlives what it uses.
  PreviewState preview_;
  std::unique_ptr<TaskRuntime> runtime_;
};

}  // namespace zarvok
