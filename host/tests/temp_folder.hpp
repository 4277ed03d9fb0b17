/*
 * Gives each test its own temporary folder with a random name and removes the whole tree when the
 * object is destroyed; write creates parent folders as needed.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace zarvok::testing {

// A fresh folder under the system's temporary folder, removed with everything in it afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("zarvok-test-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
    // Made canonical so paths built from it compare equal to paths the tested code resolves, even
    // when the temporary folder is reached through a link.
    path_ = std::filesystem::canonical(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  std::filesystem::path write(const std::string& relative, const std::string& content) const {
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }

 private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace zarvok::testing
