#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "expected.hpp"

namespace zarvok {

struct PickRequest {
  bool directory = false;
  bool multiple = false;
  std::string title;
  // The accept button's text, already translated by the editor; empty for the toolkit's "Open".
  std::string acceptLabel;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;  // "*.zv-pack"
};

struct SaveRequest {
  std::string title;
  std::string defaultName;
  std::vector<FileFilter> filters;
};

struct WindowSpec {
  std::string label;
  std::string url;
  std::string title;
  int width = 800;
  int height = 600;
};

struct WindowInfo {
  std::string label;
  std::string title;
};

// What the desktop toolkit lends the bridge. Except runOnMain, every function is called on the main
// thread (the one running the event loop) and calls its completion there, exactly once. Arguments
// arrive checked: paths resolved and permitted, URLs and window labels allowed.
class Platform {
 public:
  virtual ~Platform() = default;

  // Thread-safe: queues `task` on the main thread.
  virtual void runOnMain(std::function<void()> task) = 0;

  virtual void showMessage(const std::string& message, const std::string& title, std::function<void()> closed) = 0;
  // The chosen paths; empty when the user cancelled.
  virtual void pick(const PickRequest& request, std::function<void(std::vector<std::string>)> done) = 0;
  // The path the user chose to save to (after confirming any overwrite); empty when cancelled.
  virtual void pickSaveLocation(const SaveRequest& request, std::function<void(std::string)> done) = 0;
  virtual void revealItem(const std::filesystem::path& path, std::function<void(Status)> done) = 0;
  virtual void openUrl(const std::string& url, std::function<void(Status)> done) = 0;

  virtual Status createWindow(const WindowSpec& spec) = 0;
  virtual std::optional<WindowInfo> findWindow(const std::string& label) = 0;
  virtual Status closeWindow(const std::string& label) = 0;
};

}  // namespace zarvok
