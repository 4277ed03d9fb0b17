/*
 * Routes the editor's named requests to handlers and delivers every answer through a Reply on the
 * main thread. The constructor fills a name-to-command table through the four register methods;
 * invoke looks a name up, runs Main commands on the calling thread and posts Worker commands to
 * the task runtime, then returns the answer through the platform's runOnMain. Argument helpers
 * throw ArgumentError, which invoke turns into an "invalid argument" reply. Path arguments pass
 * through the PathScope before any file operation, and the byte and streamed-write methods follow
 * the same worker-then-main pattern outside the table. Atomic busy flags let only one archive
 * write and one preview sync run at a time.
 */
#include "bridge.hpp"

#include <algorithm>
#include <cctype>

#include "archive_writer.hpp"
#include "file_ops.hpp"
#include "link_policy.hpp"
#include "preview_sync.hpp"
#include "window_rules.hpp"

namespace zarvok {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Argument problems end the request with an "invalid argument" error.
struct ArgumentError {
  std::string message;
};

// Required: a missing key, null or any non-string value throws, so callers never receive a
// default.
std::string stringArg(const json& args, const char* name) {
  const auto it = args.find(name);
  if (it == args.end() || !it->is_string()) throw ArgumentError{std::string(name) + " must be a string"};
  return it->get<std::string>();
}

// Absent or null yields the fallback; a value of another type throws rather than falling back.
std::string optionalStringArg(const json& args, const char* name, std::string fallback) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return fallback;
  if (!it->is_string()) throw ArgumentError{std::string(name) + " must be a string"};
  return it->get<std::string>();
}

bool boolArg(const json& args, const char* name, bool fallback) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return fallback;
  if (!it->is_boolean()) throw ArgumentError{std::string(name) + " must be true or false"};
  return it->get<bool>();
}

// Any JSON number is accepted and truncated toward zero after the range test, so 1.9 gives 1 while
// 0.5 and 16384.5 are refused. The negated test also refuses a value that compares false both
// ways.
int sizeArg(const json& args, const char* name, int fallback) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return fallback;
  if (!it->is_number()) throw ArgumentError{std::string(name) + " must be a number"};
  const double value = it->get<double>();
  if (!(value >= 1 && value <= 16384)) throw ArgumentError{std::string(name) + " must be between 1 and 16384"};
  return static_cast<int>(value);
}

// [{ name, extensions: ["zv-pack"] }]; a few short entries are all a save dialog shows.
std::vector<FileFilter> filtersArg(const json& args) {
  // Caps on list lengths and on each name and extension, in bytes.
  constexpr std::size_t kMaxFilters = 16, kMaxExtensions = 16, kMaxText = 200;
  const auto it = args.find("filters");
  if (it == args.end() || it->is_null()) return {};
  if (!it->is_array() || it->size() > kMaxFilters) throw ArgumentError{"filters must be a short list"};
  std::vector<FileFilter> filters;
  for (const auto& entry : *it) {
    if (!entry.is_object()) throw ArgumentError{"filters must hold { name, extensions }"};
    FileFilter filter;
    filter.name = stringArg(entry, "name");
    const auto extensions = entry.find("extensions");
    if (filter.name.size() > kMaxText || extensions == entry.end() || !extensions->is_array() ||
        extensions->empty() || extensions->size() > kMaxExtensions) {
      throw ArgumentError{"filters must hold { name, extensions }"};
    }
    for (const auto& extension : *extensions) {
      if (!extension.is_string()) throw ArgumentError{"extensions must be strings"};
      const auto text = extension.get<std::string>();
      // Only letters, digits, '-', '_' and '.' pass, so "tar.gz" gives the pattern "*.tar.gz",
      // while an empty text, a star, a slash or a space is refused.
      const bool plain = !text.empty() && text.size() <= kMaxText &&
                         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.'; });
      if (!plain) throw ArgumentError{"extensions must be plain, e.g. zv-pack"};
      filter.patterns.push_back("*." + text);
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// A successful Status carries no value, so it answers JSON null; a failing one passes its error
// through.
Expected<json> fromStatus(const Status& status) {
  if (!status) return status.error();
  return json(nullptr);
}

// Compact output (indent -1) without ASCII escaping; invalid UTF-8 in any string is replaced
// instead of making dump throw, so a file name with bad bytes still yields a reply.
std::string serialize(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// A temporary file untouched this long belongs to no write still running: streamed writes touch
// theirs with every piece, and other processes' writes take well under this.
constexpr std::chrono::seconds kTemporaryFileMinimumAge{60};

bool hasControlCharacters(std::string_view text) {
  // Flags C0 controls (tab and newline included) and DEL; bytes of 0x80 and above pass, so UTF-8
  // text is kept.
  for (const unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// A text shown by a native dialog (its title, a button): a string of at most `maxBytes` bytes
// without control characters, so that the page cannot make a dialog that hides its own purpose.
std::string dialogTextArg(const json& args, const char* name, std::size_t maxBytes) {
  // Absent or null gives an empty text, which passes both checks.
  auto text = optionalStringArg(args, name, "");
  if (text.size() > maxBytes) throw ArgumentError{std::string(name) + " must be at most " + std::to_string(maxBytes) + " bytes"};
  if (hasControlCharacters(text)) throw ArgumentError{std::string(name) + " must not hold control characters"};
  return text;
}

}  // namespace

// documentsDir_ takes the first allowed folder only when the config left it empty and some folder
// is allowed; with no allowed folders it stays empty. allowedFolders is only copied into scope_,
// so front() still reads it. Commands are registered in the body, after runtime_ exists.
Bridge::Bridge(Platform& platform, BridgeConfig config)
    : platform_(platform),
      scope_(config.allowedFolders),
      tempDir_(std::move(config.tempDir)),
      documentsDir_(config.documentsDir.empty() && !config.allowedFolders.empty() ? config.allowedFolders.front()
                                                                                 : std::move(config.documentsDir)),
      log_(std::move(config.log)),
      runtime_(std::make_unique<TaskRuntime>(config.workerThreads)) {
  registerFileCommands();
  registerPlatformCommands();
  registerPreviewCommands();
  registerGameCommands();
}

Bridge::~Bridge() = default;

// emplace keeps the first registration when a name repeats, so a later add under the same name has
// no effect.
void Bridge::add(std::string name, Where where, std::function<void(const json&, Done)> run) {
  commands_.emplace(std::move(name), Command{where, std::move(run)});
}

void Bridge::invoke(std::string_view name, const json& args, Reply reply) {
  // Unknown names answer at once with a refusal, before the arguments are looked at.
  const auto found = commands_.find(name);
  if (found == commands_.end()) {
    reply(false, "command not allowed: " + std::string(name));
    return;
  }
  const Command& command = found->second;
  // Non-object arguments become an empty object, so every lookup below sees an object and required
  // arguments fail as missing.
  const json arguments = args.is_object() ? args : json::object();
  // The reply is shared so the done callback, which platform callbacks may hold and call later,
  // and the worker's main-thread hop can all reach it.
  auto shared = std::make_shared<Reply>(std::move(reply));

  // Main commands run right here; done may be called now or later from a dialog or opener
  // callback. Only ArgumentError is caught, so other exceptions reach the caller of invoke.
  if (command.where == Where::Main) {
    auto done = [shared](Expected<json> result) {
      if (result) (*shared)(true, serialize(*result));
      else (*shared)(false, result.error().message);
    };
    try {
      command.run(arguments, done);
    } catch (const ArgumentError& e) {
      (*shared)(false, "invalid argument: " + e.message);
    }
    return;
  }

  // The task copies the command's function and arguments and holds them itself. Here done only
  // records the result; ok and payload are read once run returns, so a Worker command must answer
  // before returning, and one that never calls done replies with ok false and an empty payload.
  runtime_->post([this, run = command.run, arguments, shared] {
    bool ok = false;
    std::string payload;
    auto done = [&](Expected<json> result) {
      ok = result.ok();
      payload = ok ? serialize(*result) : result.error().message;
    };
    try {
      run(arguments, done);
    } catch (const ArgumentError& e) {
      ok = false;
      payload = "invalid argument: " + e.message;
    } catch (const std::exception& e) {
      ok = false;
      payload = e.what();
    }
    // Exactly one reply per worker request, always posted back to the main thread.
    platform_.runOnMain([shared, ok, payload = std::move(payload)]() mutable { (*shared)(ok, std::move(payload)); });
  });
}

void Bridge::readBytes(std::string path, std::function<void(Expected<std::string>)> done) {
  // The scope check and the read both happen on the worker thread, keeping disk access off the
  // main thread.
  runtime_->post([this, path = std::move(path), done = std::move(done)] {
    auto allowed = scope_.allow(path);
    auto result = allowed ? files::readAll(*allowed) : Expected<std::string>(allowed.error());
    // Held in a shared_ptr so the callable given to runOnMain copies only a pointer, and the
    // result is moved into done once.
    auto shared = std::make_shared<Expected<std::string>>(std::move(result));
    platform_.runOnMain([done, shared] { done(std::move(*shared)); });
  });
}

void Bridge::writeBytes(std::string path, std::string bytes, std::function<void(Status)> done) {
  // The bytes sit behind a shared_ptr so copies of the posted task share one buffer instead of
  // duplicating it.
  auto data = std::make_shared<std::string>(std::move(bytes));
  runtime_->post([this, path = std::move(path), data, done = std::move(done)] {
    auto allowed = scope_.allow(path);
    Status result = allowed ? files::writeAtomically(*allowed, *data) : Status(allowed.error());
    data->clear();
    platform_.runOnMain([done, result] { done(result); });
  });
}

void Bridge::beginWrite(std::string path, std::function<void(Expected<StreamedWrite>)> done) {
  runtime_->post([this, path = std::move(path), done = std::move(done)] {
    auto allowed = scope_.allow(path);
    // A starting value to assign over; each of the three branches below replaces it.
    Expected<StreamedWrite> result = Error::failed("");
    if (!allowed) {
      result = allowed.error();
    } else if (auto writer = files::AtomicWriter::open(*allowed)) {
      result = StreamedWrite(std::move(*writer));
    } else {
      result = writer.error();
    }
    auto shared = std::make_shared<Expected<StreamedWrite>>(std::move(result));
    platform_.runOnMain([done, shared] { done(std::move(*shared)); });
  });
}

void Bridge::appendWrite(StreamedWrite write, std::string piece, std::function<void(Status)> done) {
  // The task keeps its own reference to the writer, so it stays alive until append returns even if
  // the caller drops theirs. Pieces land in order only because the caller waits for each done
  // before posting the next.
  runtime_->post([this, write = std::move(write), piece = std::move(piece), done = std::move(done)] {
    const Status result = write->append(piece);
    platform_.runOnMain([done, result] { done(result); });
  });
}

void Bridge::finishWrite(StreamedWrite write, std::function<void(Status)> done) {
  // commit runs on the worker too; the writer lives at least until it returns because the task
  // holds a reference.
  runtime_->post([this, write = std::move(write), done = std::move(done)] {
    const Status result = write->commit();
    platform_.runOnMain([done, result] { done(result); });
  });
}

void Bridge::registerFileCommands() {
  add("fs.exists", Where::Worker, [this](const json& args, Done done) {
    auto path = scope_.allow(stringArg(args, "path"));
    if (!path) return done(path.error());
    done(json(files::exists(*path)));
  });
  add("fs.readTextFile", Where::Worker, [this](const json& args, Done done) {
    auto path = scope_.allow(stringArg(args, "path"));
    if (!path) return done(path.error());
    auto text = files::readAll(*path);
    if (!text) return done(text.error());
    done(json(std::move(*text)));
  });
  add("fs.writeTextFile", Where::Worker, [this](const json& args, Done done) {
    // Both arguments are read before the scope result is checked, so a missing text throws an
    // argument error even for a refused path.
    auto path = scope_.allow(stringArg(args, "path"));
    const auto text = stringArg(args, "text");
    if (!path) return done(path.error());
    done(fromStatus(files::writeAtomically(*path, text)));
  });
  add("fs.mkdir", Where::Worker, [this](const json& args, Done done) {
    auto path = scope_.allow(stringArg(args, "path"));
    // Not recursive unless asked, whereas fs.remove below defaults to recursive.
    const bool recursive = boolArg(args, "recursive", false);
    if (!path) return done(path.error());
    done(fromStatus(files::makeDirectory(*path, recursive)));
  });
  add("fs.readDir", Where::Worker, [this](const json& args, Done done) {
    auto path = scope_.allow(stringArg(args, "path"));
    if (!path) return done(path.error());
    auto entries = files::listDirectory(*path);
    if (!entries) return done(entries.error());
    json list = json::array();
    for (const auto& entry : *entries) {
      list.push_back({{"name", entry.name}, {"isDirectory", entry.isDirectory}, {"size", entry.size},
                      {"mtime", entry.mtimeMs}});
    }
    done(std::move(list));
  });
  add("fs.stat", Where::Worker, [this](const json& args, Done done) {
    auto path = scope_.allow(stringArg(args, "path"));
    if (!path) return done(path.error());
    auto info = files::metadata(*path);
    if (!info) return done(info.error());
    done(json{{"mtime", info->mtimeMs}, {"size", info->size}, {"isDirectory", info->isDirectory}});
  });
  add("fs.remove", Where::Worker, [this](const json& args, Done done) {
    // Removal is checked with allowEntry rather than allow.
    auto path = scope_.allowEntry(stringArg(args, "path"));
    const bool recursive = boolArg(args, "recursive", true);
    if (!path) return done(path.error());
    // An allowed top folder itself cannot be removed; only entries within it.
    if (scope_.isTopFolder(*path)) return done(Error::refused("refusing to remove " + path->string()));
    done(fromStatus(files::remove(*path, recursive)));
  });
  // Temporary files of atomic writes that a killed process left in a project; run when it is opened.
  add("fs.sweepTemporaryFiles", Where::Worker, [this](const json& args, Done done) {
    auto path = scope_.allow(stringArg(args, "path"));
    if (!path) return done(path.error());
    auto info = files::metadata(*path);
    if (!info) return done(info.error());
    if (!info->isDirectory) return done(Error::invalid("not a folder: " + path->string()));
    // Only files older than kTemporaryFileMinimumAge qualify, so a streamed write still appending
    // pieces keeps its file.
    done(json(files::sweepTemporaryFiles(*path, kTemporaryFileMinimumAge)));
  });
  add("fs.rename", Where::Worker, [this](const json& args, Done done) {
    // Both paths are checked before either is reported; the source's error comes first.
    auto from = scope_.allowEntry(stringArg(args, "oldPath"));
    auto to = scope_.allowEntry(stringArg(args, "newPath"));
    if (!from) return done(from.error());
    if (!to) return done(to.error());
    // Only the source is compared with the top folders; the target is scope-checked alone.
    if (scope_.isTopFolder(*from)) return done(Error::refused("refusing to move " + from->string()));
    done(fromStatus(files::rename(*from, *to)));
  });
}

void Bridge::registerPlatformCommands() {
  add("dialog.open", Where::Main, [this](const json& args, Done done) {
    PickRequest request;
    request.directory = boolArg(args, "directory", false);
    request.multiple = boolArg(args, "multiple", false);
    request.title = dialogTextArg(args, "title", 200);
    request.acceptLabel = dialogTextArg(args, "acceptLabel", 40);
    // An empty list means the picker was dismissed and answers null; a single pick answers one
    // string, a multiple pick a list.
    platform_.pick(request, [done, multiple = request.multiple](std::vector<std::string> paths) {
      if (paths.empty()) return done(json(nullptr));
      if (multiple) return done(json(std::move(paths)));
      done(json(std::move(paths.front())));
    });
  });
  add("dialog.save", Where::Main, [this](const json& args, Done done) {
    SaveRequest request;
    // This title is taken without the byte limit and control-character check dialog.open applies.
    request.title = optionalStringArg(args, "title", "");
    request.defaultName = optionalStringArg(args, "defaultName", "");
    // defaultName must be a bare name of at most 255 bytes with no separators; an empty one
    // passes.
    if (request.defaultName.size() > 255 || request.defaultName.find_first_of("/\\") != std::string::npos ||
        hasControlCharacters(request.defaultName)) {
      throw ArgumentError{"defaultName must be a file name"};
    }
    request.filters = filtersArg(args);
    platform_.pickSaveLocation(request, [done](std::string path) {
      if (path.empty()) return done(json(nullptr));
      done(json(std::move(path)));
    });
  });
  add("dialog.message", Where::Main, [this](const json& args, Done done) {
    const auto message = stringArg(args, "message");
    const auto title = optionalStringArg(args, "title", "Project Zarvok");
    platform_.showMessage(message, title, [done] { done(json(nullptr)); });
  });
  add("opener.openUrl", Where::Main, [this](const json& args, Done done) {
    const auto url = stringArg(args, "url");
    // Refused unless isExternalScheme accepts it and it holds no control characters.
    if (!isExternalScheme(url) || hasControlCharacters(url)) {
      return done(Error::refused("URL not allowed: " + url));
    }
    platform_.openUrl(url, [done](Status status) { done(fromStatus(status)); });
  });
  add("opener.revealItemInDir", Where::Main, [this](const json& args, Done done) {
    auto path = scope_.allowEntry(stringArg(args, "path"));
    if (!path) return done(path.error());
    std::error_code ec;
    // symlink_status makes a dangling link count as present; on an error its status is unknown,
    // exists is false and the reply is not-found.
    if (!fs::exists(fs::symlink_status(*path, ec))) {
      return done(Error::notFound("cannot reveal " + path->string() + ": No such file or directory"));
    }
    platform_.revealItem(*path, [done](Status status) { done(fromStatus(status)); });
  });
  add("path.tempDir", Where::Main, [this](const json&, Done done) { done(json(tempDir_.string())); });
  add("path.documentDir", Where::Main, [this](const json&, Done done) { done(json(documentsDir_.string())); });
  // Empty segments are skipped, and an absolute segment replaces what came before, as fs::path's
  // /= does: ["a", "/b"] gives "/b". The result is text only; it passes no scope check.
  add("path.join", Where::Main, [](const json& args, Done done) {
    const auto it = args.find("paths");
    if (it == args.end() || !it->is_array()) throw ArgumentError{"paths must be a list of strings"};
    fs::path joined;
    for (const auto& segment : *it) {
      if (!segment.is_string()) throw ArgumentError{"paths must be a list of strings"};
      const auto text = segment.get<std::string>();
      if (!text.empty()) joined /= text;
    }
    done(json(joined.string()));
  });
  add("window.create", Where::Main, [this](const json& args, Done done) {
    WindowSpec spec;
    spec.label = stringArg(args, "label");
    spec.url = stringArg(args, "url");
    spec.title = optionalStringArg(args, "title", "");
    // Every argument is parsed first, so a bad width throws an argument error even when the label
    // would be refused.
    spec.width = sizeArg(args, "width", 800);
    spec.height = sizeArg(args, "height", 600);
    if (!isPreviewWindowLabel(spec.label)) return done(Error::refused("window not allowed: " + spec.label));
    if (!isLoopbackHttpUrl(spec.url)) return done(Error::refused("window URL not allowed: " + spec.url));
    done(fromStatus(platform_.createWindow(spec)));
  });
  add("window.getByLabel", Where::Main, [this](const json& args, Done done) {
    // Any label may be looked up; only create and close are limited to preview windows.
    const auto info = platform_.findWindow(stringArg(args, "label"));
    if (!info) return done(json(nullptr));
    done(json{{"label", info->label}, {"title", info->title}});
  });
  add("window.close", Where::Main, [this](const json& args, Done done) {
    const auto label = stringArg(args, "label");
    if (!isPreviewWindowLabel(label)) return done(Error::refused("window not allowed: " + label));
    done(fromStatus(platform_.closeWindow(label)));
  });
}

void Bridge::registerPreviewCommands() {
  add("start_game_preview", Where::Worker, [this](const json& args, Done done) {
    // Starting runs on a worker, while stopping below runs on the main thread.
    auto port = startGamePreview(preview_, stringArg(args, "gameDir"), scope_, log_);
    if (!port) return done(port.error());
    done(json(*port));
  });
  add("stop_game_preview", Where::Main, [this](const json&, Done done) {
    stopGamePreview(preview_);
    done(json(nullptr));
  });
}

void Bridge::registerGameCommands() {
  // The archive of a build, written from the project's files on disk and the generated bytes the
  // editor staged in one file; only one runs at a time, so that its progress has one meaning.
  add("build.writeArchive", Where::Worker, [this](const json& args, Done done) {
    auto destination = scope_.allow(stringArg(args, "destination"));
    if (!destination) return done(destination.error());
    if (!destination->has_filename()) return done(Error::invalid("invalid argument: destination must name a file"));
    const auto date = args.find("date");
    // Any JSON number is accepted; it is truncated to whole milliseconds below.
    if (date == args.end() || !date->is_number()) throw ArgumentError{"date must be a number"};
    auto plan = parseGamePlan(args, scope_);
    if (!plan) return done(plan.error());
    bool idle = false;
    // The flag is claimed only if it was false; a second request while one runs is refused rather
    // than queued.
    if (!archiveBusy_.compare_exchange_strong(idle, true)) return done(Error::refused("an archive is already being written"));
    // Reset before writing starts, so a poll during the run reads 0 until the first progress
    // report.
    archiveProgress_ = 0;
    ArchiveOptions options;
    options.destination = *destination;
    options.dateMs = static_cast<std::int64_t>(date->get<double>());
    // Worker and writing threads store the share in this atomic; build.archiveProgress reads it on
    // the main thread.
    options.onProgress = [this](double share) { archiveProgress_ = share; };
    auto written = writeArchive(*plan, options);
    // Cleared on success and failure alike, before the result is examined.
    archiveBusy_ = false;
    if (!written) return done(written.error());
    done(json{{"size", written->size}, {"entries", written->entries}});
  });
  add("build.archiveProgress", Where::Main, [this](const json&, Done done) {
    // While idle it answers 1.0, so a poll after the write ends reads finished.
    done(json(archiveBusy_ ? archiveProgress_.load() : 1.0));
  });
  // The preview folder, brought to what the plan holds; the host names the folder itself, so a plan
  // can never empty any other.
  add("preview.sync", Where::Worker, [this](const json& args, Done done) {
    auto plan = parseGamePlan(args, scope_);
    if (!plan) return done(plan.error());
    // The folder name is fixed below tempDir_, then scope-checked, so the sync is refused when
    // tempDir_ lies outside every allowed folder.
    const auto folder = tempDir_ / kPreviewFolderName;
    auto allowed = scope_.allow(folder.string());
    if (!allowed) return done(allowed.error());
    bool idle = false;
    if (!syncBusy_.compare_exchange_strong(idle, true)) return done(Error::refused("the preview folder is already being written"));
    // The state record sits beside the preview folder in tempDir_, not inside it.
    auto report = syncGameFolder(*plan, *allowed, tempDir_ / kPreviewStateName);
    syncBusy_ = false;
    if (!report) return done(report.error());
    done(json{{"folder", allowed->string()},
              {"written", report->written},
              {"cloned", report->cloned},
              {"linked", report->linked},
              {"copied", report->copied},
              {"unchanged", report->unchanged},
              {"removed", report->removed}});
  });
}

}  // namespace zarvok
