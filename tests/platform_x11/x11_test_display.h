#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "xvfb_server.h"

namespace korvane::test {

// Generous, so that a loaded machine never fails a test; only a broken path waits this long.
constexpr int kPatienceMs = 20000;

// The test's own connection to a display, where it makes windows and watches their events.
class TX11TestDisplay {
 public:
  explicit TX11TestDisplay(const std::string& name);
  ~TX11TestDisplay();
  TX11TestDisplay(const TX11TestDisplay&) = delete;
  TX11TestDisplay& operator=(const TX11TestDisplay&) = delete;

  Display* Get() const { return display_; }

  // A mapped top-level window with WM_CLASS ("korvane-test", windowClass) and the title as
  // _NET_WM_NAME (UTF-8) or as WM_NAME. It receives button presses and releases.
  Window CreateWindow(const std::string& windowClass, const std::string& title, bool netWmName,
                      int x = 0, int y = 0, unsigned width = 200, unsigned height = 200);

  // The next event that `accept` takes, skipping others; none after the time-out.
  std::optional<XEvent> NextEvent(const std::function<bool(const XEvent&)>& accept);

  // Polls until `done` is true; false after the time-out.
  bool PollUntil(const std::function<bool()>& done);

  Atom Intern(const char* name) { return XInternAtom(display_, name, False); }

 private:
  Display* display_;
};

}  // namespace korvane::test
