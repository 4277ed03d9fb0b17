/*
 * Packs a folder into one blob and reads files back out of it. buildPack compresses each file with
 * zlib and writes the index, then all compressed data. EmbeddedPack::open parses that index and
 * keeps views into the blob, find looks a path up, and inflate decompresses one file when asked.
 * The blob given to open must outlive the pack.
 */
#include "embedded_pack.hpp"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "file_ops.hpp"
#include "zarvok/native/content_type.hpp"

namespace zarvok {
namespace {

constexpr std::string_view kMagic = "ZVPACK01";

// Appends `value` least significant byte first, so put<std::uint32_t>(0x0102) appends 02 01 00 00.
template <class T>
void put(std::string& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void putText(std::string& out, std::string_view text) {
  put<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

// Each read checks the remaining length first, so a short blob fails the read instead of running
// past the end.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  template <class T>
  bool get(T& value) {
    if (data_.size() - position_ < sizeof(T)) return false;
    value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      value |= static_cast<T>(static_cast<unsigned char>(data_[position_ + i])) << (8 * i);
    }
    position_ += sizeof(T);
    return true;
  }
  bool text(std::string& out) {
    std::uint32_t length = 0;
    if (!get(length) || data_.size() - position_ < length) return false;
    out.assign(data_.substr(position_, length));
    position_ += length;
    return true;
  }
  bool skip(std::string_view expected) {
    // substr stops at the end of the data, so a blob shorter than `expected` simply compares
    // unequal.
    if (data_.substr(position_, expected.size()) != expected) return false;
    position_ += expected.size();
    return true;
  }

 private:
  std::string_view data_;
  std::size_t position_ = 0;
};

}  // namespace

std::optional<EmbeddedPack> EmbeddedPack::open(std::string_view blob) {
  Reader reader(blob);
  std::uint32_t count = 0;
  // The count comes from the blob; a count larger than the entries present fails on the first
  // missing entry.
  if (!reader.skip(kMagic) || !reader.get(count)) return std::nullopt;
  EmbeddedPack pack;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string path;
    File file;
    std::uint64_t compressedSize = 0;
    std::uint64_t offset = 0;
    if (!reader.text(path) || !reader.text(file.contentType) || !reader.get(file.size) || !reader.get(compressedSize) ||
        !reader.get(offset)) {
      return std::nullopt;
    }
    // Checked in two steps so the sum cannot overflow: with a 100-byte blob, offset 90 and
    // compressed size 20 fail because 20 exceeds 100 - 90.
    if (offset > blob.size() || compressedSize > blob.size() - offset) return std::nullopt;
    file.compressed = blob.substr(offset, compressedSize);
    file.path = path;
    // The path is copied into the File before it is moved into the key; with a duplicate path,
    // emplace keeps the first entry.
    pack.files_.emplace(std::move(path), std::move(file));
  }
  return pack;
}

const EmbeddedPack::File* EmbeddedPack::find(std::string_view path) const {
  const auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second;
}

Expected<std::string> EmbeddedPack::inflate(const File& file) const {
  const auto started = std::chrono::steady_clock::now();
  // The buffer is sized to the recorded size and uncompress must fill it exactly, so a mismatch in
  // either direction reports damage.
  std::string out(file.size, '\0');
  uLongf length = static_cast<uLongf>(file.size);
  const int result = ::uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                                  reinterpret_cast<const Bytef*>(file.compressed.data()),
                                  static_cast<uLong>(file.compressed.size()));
  if (result != Z_OK || length != file.size) return Error::failed("damaged embedded file");
  // The observer hears only of successful inflates.
  if (observer_) observer_(file, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  return out;
}

Expected<std::string> buildPack(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> paths;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) paths.push_back(fs::relative(it->path(), folder).generic_string());
  }
  if (ec) return Error::failed("cannot list " + folder.string() + ": " + ec.message());
  std::sort(paths.begin(), paths.end());  // the same files always give the same pack

  struct Packed {
    std::string path;
    std::uint64_t size;
    std::string compressed;
  };
  std::vector<Packed> packed;
  // The index size is known before any offset is written: 8 magic bytes and a 4-byte count, then
  // per file two length prefixes, the path, the type and three 8-byte numbers. A file "index.html"
  // with a 9-character type adds 4 + 10 + 4 + 9 + 24 = 51, so its data would start at offset 63.
  std::size_t indexSize = kMagic.size() + 4;
  for (const auto& path : paths) {
    auto bytes = files::readAll(folder / path);
    if (!bytes) return bytes.error();
    // compressBound gives the worst case; compress2 shrinks `bound` to the real size, which the
    // resize then keeps.
    uLongf bound = ::compressBound(static_cast<uLong>(bytes->size()));
    std::string compressed(bound, '\0');
    if (::compress2(reinterpret_cast<Bytef*>(compressed.data()), &bound,
                    reinterpret_cast<const Bytef*>(bytes->data()), static_cast<uLong>(bytes->size()),
                    Z_BEST_COMPRESSION) != Z_OK) {
      return Error::failed("cannot compress " + path);
    }
    compressed.resize(bound);
    indexSize += 4 + path.size() + 4 + contentTypeFor(path).size() + 24;
    packed.push_back({path, bytes->size(), std::move(compressed)});
  }

  std::string out(kMagic);
  put<std::uint32_t>(out, static_cast<std::uint32_t>(packed.size()));
  std::uint64_t offset = indexSize;
  for (const auto& file : packed) {
    putText(out, file.path);
    putText(out, contentTypeFor(file.path));
    put<std::uint64_t>(out, file.size);
    put<std::uint64_t>(out, file.compressed.size());
    put<std::uint64_t>(out, offset);
    offset += file.compressed.size();
  }
  for (const auto& file : packed) out += file.compressed;
  return out;
}

}  // namespace zarvok
