/*
 * Stands in for the Platform and answers dialogs, URL opening and reveal at once through their
 * callbacks. Each request is logged in a public field that tests read. Window calls keep a map
 * that starts with the main window. Only runOnMain defers work: tasks wait in a mutex-guarded
 * queue until a test thread runs them with drainUntil.
 */
#pragma once

#include <deque>
#include <map>

#include "platform.hpp"

namespace zarvok::testing {

// Records what the bridge asked of the toolkit. "Main thread" tasks queue up until the test drains
// them, as the event loop would run them.
class FakePlatform : public Platform {
 public:
  void runOnMain(std::function<void()> task) override {
    std::lock_guard lock(mutex);
    queued.push_back(std::move(task));
    wake.notify_all();
  }
  // Runs queued main-thread tasks until `until` holds (or a few seconds pass).
  template <class Predicate>
  bool drainUntil(Predicate until) {
    // The predicate is checked before each task, so it returns true at once if it already holds. A
    // steady stream of tasks can run past the deadline, since the deadline is only checked while
    // waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!until()) {
      std::unique_lock lock(mutex);
      // Returns false only when no task arrives before the deadline. The lock is released before a
      // task runs, so the task can queue more work through runOnMain without deadlocking.
      if (!wake.wait_until(lock, deadline, [&] { return !queued.empty(); })) return false;
      auto task = std::move(queued.front());
      queued.pop_front();
      lock.unlock();
      task();
    }
    return true;
  }

  // closed() is called before returning, so the dialog counts as dismissed at once.
  void showMessage(const std::string& message, const std::string& title, std::function<void()> closed) override {
    messages.push_back(title + ": " + message);
    closed();
  }
  void pick(const PickRequest& request, std::function<void(std::vector<std::string>)> done) override {
    picks.push_back(request);
    done(pickResult);
  }
  void pickSaveLocation(const SaveRequest& request, std::function<void(std::string)> done) override {
    saves.push_back(request);
    done(saveResult);
  }
  void revealItem(const std::filesystem::path& path, std::function<void(Status)> done) override {
    revealed.push_back(path);
    done(success());
  }
  void openUrl(const std::string& url, std::function<void(Status)> done) override {
    opened.push_back(url);
    done(success());
  }
  // A second window with a label already in use fails, as a real toolkit would refuse it.
  Status createWindow(const WindowSpec& spec) override {
    if (windows.count(spec.label)) return Error::failed("a window labelled " + spec.label + " already exists");
    windows[spec.label] = spec.title;
    return success();
  }
  std::optional<WindowInfo> findWindow(const std::string& label) override {
    const auto it = windows.find(label);
    if (it == windows.end()) return std::nullopt;
    return WindowInfo{label, it->second};
  }
  Status closeWindow(const std::string& label) override {
    windows.erase(label);
    return success();
  }

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queued;
  std::vector<std::string> messages;
  std::vector<PickRequest> picks;
  // Tests set pickResult and saveResult before a dialog call, and each call answers with them.
  std::vector<std::string> pickResult;
  std::vector<SaveRequest> saves;
  std::string saveResult;
  std::vector<std::filesystem::path> revealed;
  std::vector<std::string> opened;
  std::map<std::string, std::string> windows{{"main", "Project Zarvok"}};
};

}  // namespace zarvok::testing
