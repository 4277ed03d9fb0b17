/*
 * Follows a view's first load through a chain of callbacks. The load-changed handler marks the
 * commit and the finish, disconnects itself, and runs a script that waits two animation frames and
 * returns the page's marks. onPainted prints those marks and first-paint, then runs a second
 * script that waits for the page's first screen. onFirstScreen prints only the marks newer than
 * the ones already printed, then startup-done. A heap-allocated Follow carries the trace and the
 * last printed mark time along the chain, and the last callback deletes it.
 */
#include "zarvok/native/startup_trace_gtk.hpp"

#include <string>

namespace zarvok::trace {
namespace {

// The page's marks as "<name> <epoch ms>" lines, with the document's own milestones among them.
// Kept to what the parser accepts: a page's mark with an unexpected name is left out, not fatal.
constexpr const char* kCollectMarks = R"JS(
const collect = () => {
  const origin = performance.timeOrigin;
  const lines = [];
  const nav = performance.getEntriesByType('navigation')[0];
  if (nav) {
    lines.push('navigation-start ' + origin);
    for (const [name, key] of [['response-end', 'responseEnd'], ['dom-interactive', 'domInteractive'],
                               ['dom-content-loaded', 'domContentLoadedEventEnd']]) {
      if (nav[key] > 0) lines.push(name + ' ' + (origin + nav[key]));
    }
  }
  for (const mark of performance.getEntriesByType('mark')) {
    const name = mark.name.slice(PREFIX.length);
    if (mark.name.startsWith(PREFIX) && /^[a-z0-9-]{1,64}$/.test(name)) lines.push(name + ' ' + (origin + mark.startTime));
  }
  return lines.slice(0, 64).join('\n');
};
)JS";

// Runs after the prefix and collect definitions that script() puts in front of it.
constexpr const char* kAfterTwoFrames = R"JS(
await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
return collect();
)JS";

// Waits at most ten seconds for the page's first screen, so that a page stuck on its way never
// keeps the trace open.
constexpr const char* kAfterFirstScreen = R"JS(
const marked = (name) => performance.getEntriesByName(PREFIX + name, 'mark').length > 0;
if (marked('starting') && !marked('first-screen')) {
  await new Promise((done) => {
    const timer = setTimeout(done, 10000);
    const observer = new PerformanceObserver(() => {
      if (!marked('first-screen')) return;
      clearTimeout(timer);
      observer.disconnect();
      done();
    });
    observer.observe({ type: 'mark' });
  });
}
return collect();
)JS";

// Both bodies call collect() and read PREFIX, so each script is built as those two definitions
// followed by its own body.
std::string script(const char* body) {
  std::string text = std::string("const PREFIX = '") + std::string(kPageMarkPrefix) + "';\n" + kCollectMarks + body;
  return text;
}

// What the page reported, or nothing when it answered with anything else than the expected text.
std::optional<std::vector<Mark>> finishCollect(GObject* source, GAsyncResult* result) {
  // A JavaScript failure is dropped here. It leaves no string value, so marks stays empty and
  // onPainted reports "page-marks-unreadable".
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (error) g_error_free(error);
  std::optional<std::vector<Mark>> marks;
  if (value && jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    marks = parsePageMarks(text ? text : "", processClock().wallMs);
    g_free(text);
  }
  if (value) g_object_unref(value);
  return marks;
}

// The comparison is strict, so a mark already printed at exactly `after` is not printed again.
// With after 120.5 and marks at 120.5 and 340, only 340 is printed.
void printSince(StartupTrace& trace, const std::vector<Mark>& marks, double after) {
  std::vector<Mark> later;
  for (const auto& mark : marks) {
    if (mark.ms > after) later.push_back(mark);
  }
  trace.pageMarks(later);
}

struct Follow {
  StartupTrace* trace;
  // The very low start means every mark counts as new when onPainted printed none.
  double printedUpTo = -1e18;  // page marks up to here are printed
};

void onFirstScreen(GObject* source, GAsyncResult* result, gpointer data) {
  auto* follow = static_cast<Follow*>(data);
  // A failed second collect still ends the trace with startup-done.
  if (const auto marks = finishCollect(source, result)) printSince(*follow->trace, *marks, follow->printedUpTo);
  follow->trace->mark("startup-done");
  // Follow is allocated in onLoadChanged and passed on by onPainted, so this callback is its only
  // owner at the end.
  delete follow;
}

void onPainted(GObject* source, GAsyncResult* result, gpointer data) {
  auto* follow = static_cast<Follow*>(data);
  const auto marks = finishCollect(source, result);
  if (marks) {
    follow->trace->pageMarks(*marks);
    // The last reported mark's time becomes the high-water mark for the first-screen pass.
    if (!marks->empty()) follow->printedUpTo = marks->back().ms;
  } else {
    follow->trace->mark("page-marks-unreadable");
  }
  // Printed after the page's marks so that first-paint is the last line, which benchmarks wait
  // for.
  follow->trace->firstPaint();
  const auto waitScript = script(kAfterFirstScreen);
  webkit_web_view_call_async_javascript_function(WEBKIT_WEB_VIEW(source), waitScript.c_str(), -1, nullptr, nullptr,
                                                 nullptr, nullptr, onFirstScreen, follow);
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* trace = static_cast<StartupTrace*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) trace->mark("load-committed");
  if (event != WEBKIT_LOAD_FINISHED) return;
  trace->mark("load-finished");
  // Only this handler for this trace is removed. Without it, any later navigation's finish would
  // allocate another Follow and print a second first-paint.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(onLoadChanged), data);
  const auto paintScript = script(kAfterTwoFrames);
  webkit_web_view_call_async_javascript_function(view, paintScript.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                 onPainted, new Follow{trace});
}

}  // namespace

void followFirstLoad(WebKitWebView* view, StartupTrace* trace) {
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), trace);
}

}  // namespace zarvok::trace
