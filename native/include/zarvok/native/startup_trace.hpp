#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvok::trace {

// Where the time of a start goes, for `--trace-startup`: one line per mark, "mark <ms> <name>",
// in milliseconds since the process started, and "first-paint <ms>" last (benchmarks wait for it).
// The page's own marks (performance.mark names under kPageMarkPrefix) arrive with the first paint;
// they are timed on the wall clock, the only clock the page and this process share.

inline constexpr std::string_view kPageMarkPrefix = "zarvok:";
// A page is outside input: no more marks, and no longer names, than a start-up ever needs.
inline constexpr std::size_t kMaxPageMarks = 64;
inline constexpr std::size_t kMaxMarkName = 64;

struct Mark {
  std::string name;
  double ms = 0;  // since process start
};

// The process's start as both clocks saw it (taken while static objects are built, before main).
struct ProcessClock {
  std::chrono::steady_clock::time_point steady;
  double wallMs = 0;  // milliseconds since the Unix epoch
};
const ProcessClock& processClock();
double sinceProcessStart();

// Reads what the page reports: lines "<name> <epoch ms>" ("\n" between them), names of lower-case
// letters, digits and "-". Marks before the process started are kept (negative); a malformed
// report, too many marks or a too-long name gives nothing at all.
std::optional<std::vector<Mark>> parsePageMarks(std::string_view report, double processStartWallMs);

std::string formatMark(const Mark& mark);

// Prints host marks as they happen; used from the main thread only.
class StartupTrace {
 public:
  explicit StartupTrace(std::FILE* out = stdout) : out_(out) {}
  void mark(std::string_view name);
  void markAt(std::string_view name, double ms);
  void pageMarks(const std::vector<Mark>& marks);
  void firstPaint();

 private:
  std::FILE* out_;
};

}  // namespace zarvok::trace
