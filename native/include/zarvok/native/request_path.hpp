#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvok {

// Decodes %XX escapes. Returns nothing for a malformed escape or an encoded NUL.
std::optional<std::string> percentDecode(std::string_view text);

// Encodes one path segment for use in a URL (unreserved characters stay as they are).
std::string percentEncodeSegment(std::string_view segment);

// The request target's path (query and fragment dropped), percent-decoded and split into the names
// of a location below a served folder. Empty and "." segments are skipped. Returns nothing when the
// path could leave the folder or name something other than a plain relative location: "..", a
// backslash, a drive prefix such as "C:", or an undecodable escape.
struct RequestPath {
  std::vector<std::string> segments;
  bool trailingSlash = false;  // the decoded path ends with "/" (always true for "/")
};
std::optional<RequestPath> parseRequestPath(std::string_view target);

}  // namespace zarvok
