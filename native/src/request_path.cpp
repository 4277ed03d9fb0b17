/*
 * Turns an HTTP request target into decoded path segments for lookup under a served folder.
 * parseRequestPath drops the query and fragment, percent-decodes the rest with percentDecode, then
 * splits on '/' and refuses segments that could lead out of the folder. percentEncodeSegment does
 * the reverse for one segment when a path has to be written back into a URL.
 */
#include "zarvok/native/request_path.hpp"

#include <cctype>

namespace zarvok {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isDrivePrefix(std::string_view segment) {
  return segment.size() >= 2 && std::isalpha(static_cast<unsigned char>(segment[0])) && segment[1] == ':';
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // A '%' needs two characters after it. For "%4" at the end, i + 2 equals the size, so the
    // whole decode fails instead of keeping a partial escape.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]);
    const int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    const char decoded = static_cast<char>(hi * 16 + lo);
    // An escape that decodes to a NUL byte, as "%00" does, is refused, so no segment can carry a
    // NUL into a file name.
    if (decoded == '\0') return std::nullopt;
    out.push_back(decoded);
    i += 2;
  }
  return out;
}

std::string percentEncodeSegment(std::string_view segment) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : segment) {
    // Only unreserved characters stay as they are. Every other byte becomes %XY, including each
    // byte of a multibyte UTF-8 character, so a space gives "%20".
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::optional<RequestPath> parseRequestPath(std::string_view target) {
  const auto end = target.find_first_of("?#");
  if (end != std::string_view::npos) target = target.substr(0, end);
  if (target.empty() || target.front() != '/') return std::nullopt;
  const auto decoded = percentDecode(target);
  if (!decoded) return std::nullopt;

  RequestPath result;
  // decoded is never empty here: the target starts with '/', which decoding keeps, so back() is in
  // range.
  result.trailingSlash = decoded->back() == '/';
  std::string_view rest(*decoded);
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const auto segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    // Empty and "." segments are dropped, so "/a//./b/" gives segments a and b with trailingSlash
    // set.
    if (segment.empty() || segment == ".") continue;
    // These checks run after decoding, so "%2e%2e" is refused like "..".
    if (segment == ".." || segment.find('\\') != std::string_view::npos || isDrivePrefix(segment)) {
      return std::nullopt;
    }
    result.segments.emplace_back(segment);
  }
  return result;
}

}  // namespace zarvok
