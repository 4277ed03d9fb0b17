#include <gtest/gtest.h>

#include "link_policy.hpp"
#include "window_rules.hpp"

namespace zarvok {
namespace {

TEST(LinkPolicy, OnlyNewWindowWebMailAndPhoneLinksLeaveTheEditor) {
  using D = LinkDecision;
  struct Case {
    LinkActivation click;
    D expected;
  };
  const Case cases[] = {
      {{.url = "https://example.org", .newWindow = true, .mouseButton = 1}, D::OpenExternally},
      {{.url = "http://example.org", .newWindow = true, .mouseButton = 0}, D::OpenExternally},  // keyboard, script
      {{.url = "mailto:a@b.c", .newWindow = true, .mouseButton = 1}, D::OpenExternally},
      {{.url = "tel:+100", .newWindow = false, .mouseButton = 1, .ctrl = true}, D::OpenExternally},
      {{.url = "HTTPS://example.org", .newWindow = false, .mouseButton = 1, .shift = true}, D::OpenExternally},
      {{.url = "https://example.org", .newWindow = false, .mouseButton = 1}, D::LeaveAlone},  // plain click
      {{.url = "file:///home/a/x.html", .newWindow = true, .mouseButton = 1}, D::LeaveAlone},
      {{.url = "app://localhost/x", .newWindow = true, .mouseButton = 1}, D::LeaveAlone},
      {{.url = "javascript:alert(1)", .newWindow = true, .mouseButton = 1}, D::LeaveAlone},
      {{.url = "https://example.org", .newWindow = true, .mouseButton = 1, .alt = true}, D::LeaveAlone},
      {{.url = "https://example.org", .newWindow = true, .mouseButton = 1, .ctrl = true, .meta = true}, D::LeaveAlone},
      {{.url = "https://example.org", .newWindow = true, .mouseButton = 2}, D::LeaveAlone},  // middle button
      {{.url = "https://example.org", .newWindow = true, .mouseButton = 3}, D::LeaveAlone},
  };
  for (const auto& c : cases) EXPECT_EQ(decideLink(c.click), c.expected) << c.click.url;
}

TEST(WindowRules, PreviewWindowShowsOnlyTheLoopbackServer) {
  for (const char* url : {"http://127.0.0.1:5000/", "http://127.0.0.1:5000", "http://localhost:80/index.html",
                          "http://[::1]:8080/?x=1"}) {
    EXPECT_TRUE(isLoopbackHttpUrl(url)) << url;
  }
  for (const char* url : {"https://127.0.0.1:5000/", "http://127.0.0.1.example.org/", "http://127.0.0.1@evil.org/",
                          "http://localhost:99999999/", "file:///etc/passwd", "http://example.org/"}) {
    EXPECT_FALSE(isLoopbackHttpUrl(url)) << url;
  }
}

}  // namespace
}  // namespace zarvok
