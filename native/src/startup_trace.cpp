/*
 * Records startup timing against a clock sampled while static objects are built, and writes it out
 * as text lines. sinceProcessStart gives the steady time elapsed since that sample. StartupTrace
 * writes "mark" lines, page marks with a "page-" prefix, and a "first-paint" line to out_,
 * flushing after each write. parsePageMarks reads a report of "name wallMs" lines and rebases each
 * wall-clock time onto the process start, so page marks and native marks share one time axis.
 */
#include "zarvok/native/startup_trace.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zarvok::trace {
namespace {

ProcessClock takeProcessClock() {
  ProcessClock clock;
  clock.steady = std::chrono::steady_clock::now();
  // Wall time is kept beside steady time because page reports give wall-clock milliseconds, which
  // callers convert by subtracting wallMs.
  clock.wallMs = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  return clock;
}

// Built with the other static objects, before main runs.
const ProcessClock startClock = takeProcessClock();

bool validName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxMarkName &&
         std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

}  // namespace

const ProcessClock& processClock() { return startClock; }

double sinceProcessStart() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startClock.steady).count();
}

std::optional<std::vector<Mark>> parsePageMarks(std::string_view report, double processStartWallMs) {
  std::vector<Mark> marks;
  while (!report.empty()) {
    // Without a newline, find gives npos and min clamps it to the size, so the last line is the
    // rest of the report.
    const auto end = std::min(report.find('\n'), report.size());
    const std::string_view line = report.substr(0, end);
    report.remove_prefix(std::min(end + 1, report.size()));
    if (line.empty()) continue;
    // The limit is checked before adding, so kMaxPageMarks nonempty lines pass and one more fails
    // the whole report.
    if (marks.size() == kMaxPageMarks) return std::nullopt;
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view name = line.substr(0, space);
    const std::string_view time = line.substr(space + 1);
    double wallMs = 0;
    const auto [rest, error] = std::from_chars(time.data(), time.data() + time.size(), wallMs);
    // from_chars must use up the whole time text: "12.5ms" stops at 'm' and fails, and NaN or
    // infinity also fail. Example: "load 1500.0" with a start of 1000.0 gives mark load at 500.
    if (!validName(name) || error != std::errc() || rest != time.data() + time.size() || !std::isfinite(wallMs)) {
      return std::nullopt;
    }
    marks.push_back({std::string(name), wallMs - processStartWallMs});
  }
  // stable_sort keeps report order among marks with equal times.
  std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.ms < b.ms; });
  return marks;
}

std::string formatMark(const Mark& mark) {
  char line[160];
  std::snprintf(line, sizeof line, "mark %.1f %s", mark.ms, mark.name.c_str());
  return line;
}

void StartupTrace::mark(std::string_view name) { markAt(name, sinceProcessStart()); }

void StartupTrace::markAt(std::string_view name, double ms) {
  std::fprintf(out_, "%s\n", formatMark({std::string(name), ms}).c_str());
  // Flushing after each line makes it visible at once, rather than when the stream would next
  // flush.
  std::fflush(out_);
}

void StartupTrace::pageMarks(const std::vector<Mark>& marks) {
  for (const auto& mark : marks) std::fprintf(out_, "%s\n", formatMark({"page-" + mark.name, mark.ms}).c_str());
  std::fflush(out_);
}

void StartupTrace::firstPaint() {
  std::fprintf(out_, "first-paint %.1f\n", sinceProcessStart());
  std::fflush(out_);
}

}  // namespace zarvok::trace
