#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "expected.hpp"

namespace zarvok {

// The editor's files as one blob: an index (path, content type, sizes, offset) followed by each
// file's zlib-compressed bytes. Built once at compile time by the packer tool and linked into the
// executable; read in place at run time without copying the blob.
//
// Layout, little-endian: "ZVPACK01", u32 count, then per file: u32 path length, path, u32 type
// length, type, u64 size, u64 compressed size, u64 offset from the start of the blob; then the data.
class EmbeddedPack {
 public:
  struct File {
    std::string path;
    std::string contentType;
    std::uint64_t size = 0;
    std::string_view compressed;
  };

  // Nothing when the blob is not a well-formed pack.
  static std::optional<EmbeddedPack> open(std::string_view blob);

  // `path` without a leading "/", e.g. "index.html" or "assets/index-1a2b.js".
  const File* find(std::string_view path) const;
  Expected<std::string> inflate(const File& file) const;
  std::size_t size() const { return files_.size(); }

  // Told of every file inflated and how long it took (`--trace-startup` shows what the start waits for).
  using InflateObserver = std::function<void(const File&, double ms)>;
  void observeInflates(InflateObserver observer) { observer_ = std::move(observer); }

 private:
  std::map<std::string, File, std::less<>> files_;
  InflateObserver observer_;
};

// Builds a pack from every regular file below `folder` (paths relative to it, with "/").
Expected<std::string> buildPack(const std::filesystem::path& folder);

}  // namespace zarvok
