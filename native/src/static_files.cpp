#include "zarvok/native/static_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zarvok/native/byte_range.hpp"
#include "zarvok/native/content_type.hpp"
#include "zarvok/native/request_path.hpp"

namespace zarvok {
namespace fs = std::filesystem;

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

bool isInside(const fs::path& child, const fs::path& parent) {
  auto c = child.begin();
  for (auto p = parent.begin(); p != parent.end(); ++p, ++c) {
    if (p->empty()) continue;  // a trailing separator of the parent
    if (c == child.end() || *c != *p) return false;
  }
  return true;
}

StaticResponse status(int code) {
  StaticResponse response;
  response.status = code;
  return response;
}

bool isRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The target's canonical form when it exists and lies inside the canonical root.
std::optional<fs::path> containedTarget(const fs::path& canonicalRoot, const fs::path& candidate) {
  std::error_code ec;
  auto resolved = fs::canonical(candidate, ec);
  if (ec || !isInside(resolved, canonicalRoot)) return std::nullopt;
  return resolved;
}

}  // namespace

StaticResponse planStaticResponse(const fs::path& root, std::string_view method, std::string_view target,
                                  std::string_view rangeHeader) {
  const bool head = method == "HEAD";
  if (method != "GET" && !head) {
    auto response = status(405);
    response.headers.emplace_back("Allow", "GET, HEAD");
    return response;
  }
  auto notFound = status(404);
  notFound.sendBody = !head;

  std::error_code ec;
  const auto canonicalRoot = fs::canonical(root, ec);
  if (ec || !fs::is_directory(canonicalRoot, ec)) return notFound;
  const auto request = parseRequestPath(target);
  if (!request) return notFound;

  fs::path candidate = canonicalRoot;
  for (const auto& segment : request->segments) candidate /= segment;
  auto resolved = containedTarget(canonicalRoot, candidate);
  if (!resolved) return notFound;

  if (fs::is_directory(*resolved, ec)) {
    const auto index = containedTarget(canonicalRoot, *resolved / "index.html");
    if (!index || !isRegularFile(*index)) return notFound;
    if (!request->trailingSlash) {
      // Rebuilt from the checked segments, so the redirect can only point below this server.
      std::string location;
      for (const auto& segment : request->segments) {
        location += '/';
        location += percentEncodeSegment(segment);
      }
      location += "/";
      const auto query = target.find('?');
      if (query != std::string_view::npos) {
        location += target.substr(query, target.find('#', query) - query);
      }
      auto redirect = status(301);
      redirect.headers.emplace_back("Location", location);
      redirect.sendBody = !head;
      return redirect;
    }
    resolved = *index;
  }
  if (!isRegularFile(*resolved)) return notFound;

  FileHandle file(::open(resolved->c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return notFound;
  const auto size = static_cast<std::uint64_t>(info.st_size);

  StaticResponse response;
  response.sendBody = !head;
  response.headers.emplace_back("Content-Type", std::string(contentTypeFor(resolved->filename().string())));
  response.headers.emplace_back("Accept-Ranges", "bytes");
  const auto range = decideByteRange(rangeHeader, size);
  switch (range.kind) {
    case ByteRangeDecision::Kind::Whole:
      response.status = 200;
      response.length = size;
      break;
    case ByteRangeDecision::Kind::Partial:
      response.status = 206;
      response.offset = range.first;
      response.length = range.length;
      response.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                         std::to_string(range.first + range.length - 1) + "/" +
                                                         std::to_string(size));
      break;
    case ByteRangeDecision::Kind::Unsatisfiable:
      response.status = 416;
      response.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
      return response;
  }
  response.file = std::move(file);
  return response;
}

}  // namespace zarvok
