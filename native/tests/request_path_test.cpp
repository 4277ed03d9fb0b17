/*
 * Tests parseRequestPath, which splits a request target into decoded segments plus a
 * trailing-slash flag, and the percent encode/decode pair.
 */
#include <gtest/gtest.h>

#include "zarvok/native/request_path.hpp"

namespace zarvok {
namespace {

TEST(RequestPath, AcceptsPlainLocationsBelowTheFolder) {
  struct Case {
    const char* target;
    std::vector<std::string> segments;
    bool trailingSlash;
  };
  // Query and fragment are dropped, empty and "." segments vanish, and each segment is
  // percent-decoded after splitting.
  const Case cases[] = {
      {"/", {}, true},
      {"/index.html", {"index.html"}, false},
      {"/assets/scenes/intro.js?v=3#top", {"assets", "scenes", "intro.js"}, false},
      {"/assets/", {"assets"}, true},
      {"/a%20b/c%2Bd.png", {"a b", "c+d.png"}, false},
      {"//x/./y", {"x", "y"}, false},
  };
  for (const auto& c : cases) {
    const auto parsed = parseRequestPath(c.target);
    ASSERT_TRUE(parsed) << c.target;
    EXPECT_EQ(parsed->segments, c.segments) << c.target;
    EXPECT_EQ(parsed->trailingSlash, c.trailingSlash) << c.target;
  }
}

// Each target must be refused: raw or encoded "..", encoded slashes or backslashes, drive letters,
// NUL, bad or truncated escapes, and targets not starting with "/".
TEST(RequestPath, RefusesEveryFormOfLeavingTheFolder) {
  for (const char* target : {"/../etc/passwd", "/a/../../b", "/%2e%2e/etc/passwd", "/%2E%2e%2Fetc", "/..%2fetc",
                             "/a/%2e%2e%2f%2e%2e/x", "/..\\etc", "/a%5c..%5cb", "/C:/Windows", "/c%3a/x", "/%00",
                             "/bad%zz", "/half%2", "relative/path", ""}) {
    EXPECT_FALSE(parseRequestPath(target)) << target;
  }
}

// The name holds a slash, a question mark, a percent sign and a non-ASCII letter, all of which
// must survive encoding then decoding.
TEST(RequestPath, EncodesSegmentsSoTheyRoundTrip) {
  const std::string name = "a b/c?%é";
  EXPECT_EQ(percentDecode(percentEncodeSegment(name)), name);
  EXPECT_EQ(percentEncodeSegment("scene_1.js"), "scene_1.js");
}

}  // namespace
}  // namespace zarvok
