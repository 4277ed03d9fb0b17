#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "zarvok/native/startup_trace.hpp"

namespace zarvok::trace {
namespace {

TEST(StartupTrace, PageMarksComeInProcessTimeAndInOrder) {
  // The page's clock reads epoch milliseconds; the process began at 1'000'000.
  const auto marks = parsePageMarks("first-mount 1000250.5\nscript-start 1000120\n\nnavigation-start 999990.25\n", 1'000'000);
  ASSERT_TRUE(marks);
  ASSERT_EQ(marks->size(), 3u);
  EXPECT_EQ((*marks)[0].name, "navigation-start");
  EXPECT_DOUBLE_EQ((*marks)[0].ms, -9.75);  // before the process: kept, not dropped
  EXPECT_EQ((*marks)[1].name, "script-start");
  EXPECT_DOUBLE_EQ((*marks)[1].ms, 120);
  EXPECT_EQ((*marks)[2].name, "first-mount");
  EXPECT_DOUBLE_EQ((*marks)[2].ms, 250.5);
  EXPECT_TRUE(parsePageMarks("", 5)->empty());
}

TEST(StartupTrace, RefusesAMalformedOrOversizedReport) {
  std::string tooMany;
  for (std::size_t i = 0; i <= kMaxPageMarks; ++i) tooMany += "m" + std::to_string(i) + " 1\n";
  const std::string longName = std::string(kMaxMarkName + 1, 'a') + " 1";
  for (const std::string& report : {
           std::string("script-start"),            // no time
           std::string("script-start 12x"),        // trailing garbage
           std::string("script-start "),           // empty time
           std::string("Script-Start 1"),          // not a mark name this trace prints
           std::string("first mount 1"),           // a space inside the name
           std::string("mark\n1 2"),               // one good line does not save a bad one
           std::string("x nan"), std::string("x inf"),
           std::string("evil\x1b[2J 1"),           // control characters never reach the terminal
           longName, tooMany,
       }) {
    EXPECT_FALSE(parsePageMarks(report, 0)) << report;
  }
  const std::string mostAllowed = tooMany.substr(0, tooMany.rfind("m"));
  EXPECT_EQ(parsePageMarks(mostAllowed, 0)->size(), kMaxPageMarks);
}

TEST(StartupTrace, PrintsMarksThenFirstPaintLast) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  StartupTrace trace(out);
  trace.markAt("gtk-init", 12.345);
  trace.pageMarks({{"first-mount", 300}});
  trace.firstPaint();
  std::rewind(out);
  char buffer[256] = {};
  const auto read = std::fread(buffer, 1, sizeof buffer - 1, out);
  std::fclose(out);
  const std::string text(buffer, read);
  EXPECT_EQ(text.rfind("mark 12.3 gtk-init\nmark 300.0 page-first-mount\nfirst-paint ", 0), 0u) << text;
  EXPECT_EQ(text.back(), '\n');
  EXPECT_GE(sinceProcessStart(), 0);
}

}  // namespace
}  // namespace zarvok::trace
