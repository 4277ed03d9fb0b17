/*
 * Decides how a GET or HEAD for a static file is answered, without sending anything. ServedFolder
 * keeps an open handle to the served root. planStaticResponse parses the target with
 * parseRequestPath and opens the file through openBelow relative to that handle. It then maps a
 * folder to its index.html or to a redirect, and settles status, headers and byte span with
 * decideByteRange. The StaticResponse it returns carries the open file handle, so the caller sends
 * the same file that was checked.
 */
#include "zarvok/native/static_files.hpp"

#include "zarvok/native/byte_range.hpp"
#include "zarvok/native/content_type.hpp"
#include "zarvok/native/request_path.hpp"

namespace zarvok {
namespace fs = std::filesystem;

namespace {

StaticResponse status(int code) {
  StaticResponse response;
  response.status = code;
  return response;
}

// Any failure to read the file's information counts as Other, so callers treat it as neither a
// folder nor a regular file.
FileInfo::Kind kindOf(const FileHandle& file) {
  std::error_code ec;
  const auto info = infoOf(file, ec);
  return info ? info->kind : FileInfo::Kind::Other;
}

}  // namespace

ServedFolder ServedFolder::open(const fs::path& root) {
  ServedFolder folder;
  // An empty root returns a folder without a handle. An open error is dropped in the same way,
  // leaving the handle empty.
  if (root.empty()) return folder;
  std::error_code ec;
  folder.handle_ = openFile(root, OpenMode::Folder, ec);
  return folder;
}

StaticResponse planStaticResponse(const ServedFolder& root, std::string_view method, std::string_view target,
                                  std::string_view rangeHeader) {
  const bool head = method == "HEAD";
  if (method != "GET" && !head) {
    auto response = status(405);
    response.headers.emplace_back("Allow", "GET, HEAD");
    return response;
  }
  auto notFound = status(404);
  // HEAD gets the same status and headers as GET, only without a body.
  notFound.sendBody = !head;

  if (!root.usable()) return notFound;
  const auto request = parseRequestPath(target);
  if (!request) return notFound;

  std::error_code ec;
  auto names = request->segments;
  FileHandle file = openBelow(root.handle(), names, ec);
  if (!file) return notFound;

  if (kindOf(file) == FileInfo::Kind::Directory) {
    names.push_back("index.html");
    FileHandle index = openBelow(root.handle(), names, ec);
    if (!index || kindOf(index) != FileInfo::Kind::Regular) return notFound;
    // Example: "/docs?x=1" naming a folder that has index.html gives a 301 to "/docs/?x=1", and a
    // segment "my docs" is written as "my%20docs".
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
        // When no '#' follows the '?', find gives npos, and substr takes the rest of the target.
        location += target.substr(query, target.find('#', query) - query);
      }
      auto redirect = status(301);
      redirect.headers.emplace_back("Location", location);
      redirect.sendBody = !head;
      return redirect;
    }
    file = std::move(index);
  }
  const auto info = infoOf(file, ec);
  if (!info || info->kind != FileInfo::Kind::Regular) return notFound;
  const auto size = info->size;

  StaticResponse response;
  response.sendBody = !head;
  // The type comes from the last name, which is index.html when a folder was served.
  response.headers.emplace_back("Content-Type", std::string(contentTypeFor(names.empty() ? "" : names.back())));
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
      // With a size of 1000 and a span starting at 100 of length 50, this reads "bytes
      // 100-149/1000".
      response.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                         std::to_string(range.first + range.length - 1) + "/" +
                                                         std::to_string(size));
      break;
    case ByteRangeDecision::Kind::Unsatisfiable:
      response.status = 416;
      response.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
      // This returns before the file is attached to the response, so no file body goes out with a
      // 416.
      return response;
  }
  response.file = std::move(file);
  return response;
}

}  // namespace zarvok
