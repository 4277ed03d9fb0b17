#pragma once

#include "application.hpp"
#include "platform.hpp"

namespace zarvok::gtk {

// The bridge's toolkit operations on GTK: message boxes, the folder picker, the system's default
// handlers, and the preview window.
class GtkPlatform : public Platform {
 public:
  explicit GtkPlatform(Application& app) : app_(app) {}

  void runOnMain(std::function<void()> task) override;
  void showMessage(const std::string& message, const std::string& title, std::function<void()> closed) override;
  void pick(const PickRequest& request, std::function<void(std::vector<std::string>)> done) override;
  void pickSaveLocation(const SaveRequest& request, std::function<void(std::string)> done) override;
  void revealItem(const std::filesystem::path& path, std::function<void(Status)> done) override;
  void openUrl(const std::string& url, std::function<void(Status)> done) override;
  Status createWindow(const WindowSpec& spec) override;
  std::optional<WindowInfo> findWindow(const std::string& label) override;
  Status closeWindow(const std::string& label) override;

 private:
  Application& app_;
};

}  // namespace zarvok::gtk
