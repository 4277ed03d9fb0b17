#pragma once

#include <webkit2/webkit2.h>

#include "zarvok/native/startup_trace.hpp"

namespace zarvok::trace {

// Follows the view's first load for `--trace-startup`: marks "load-committed" and "load-finished",
// and two animation frames after the load (the first frame with the page's content has been drawn)
// prints the page's own marks and then "first-paint". A page that marks "zarvok:starting" also
// marks "zarvok:first-screen" once its real first screen is up, which may come later: its marks up
// to then follow, and "startup-done" ends the trace (a page that does not say it is starting ends
// it at the first paint). `trace` outlives the view's first load.
void followFirstLoad(WebKitWebView* view, StartupTrace* trace);

}  // namespace zarvok::trace
