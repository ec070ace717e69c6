/*
 * Gives a test its own X client, which makes mapped windows and then waits for what happens to
 * them. Each wait gets a deadline when it starts, so skipped events and repeated polls do not
 * extend it. CreateWindow itself waits through NextEvent for the window to be mapped, and events
 * that arrive before that are dropped.
 */
#include "x11_test_display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace korvane::test {

namespace {

int MsLeft(std::chrono::steady_clock::time_point deadline) {
  // The cast truncates, so less than a whole millisecond left counts as 0, which callers take as
  // expired.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::chrono::steady_clock::time_point Deadline() {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
}

}  // namespace

TX11TestDisplay::TX11TestDisplay(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
  if (display_ == nullptr) throw std::runtime_error("cannot open display " + name);
}

TX11TestDisplay::~TX11TestDisplay() {
  XCloseDisplay(display_);
}

Window TX11TestDisplay::CreateWindow(const std::string& windowClass, const std::string& title,
                                     bool netWmName, int x, int y, unsigned width,
                                     unsigned height) {
  const Window window =
      XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0, 0, 0);
  std::string instance = "korvane-test";
  XClassHint hint{instance.data(), const_cast<char*>(windowClass.c_str())};
  XSetClassHint(display_, window, &hint);
  if (netWmName) {
    XChangeProperty(display_, window, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
  } else {
    XStoreName(display_, window, title.c_str());
  }
  // Must come before the map request: MapNotify goes only to clients that have selected structure
  // events by then, and the wait below would time out without it.
  XSelectInput(display_, window, ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
  XMapRaised(display_, window);
  if (!NextEvent([&](const XEvent& e) { return e.type == MapNotify && e.xmap.window == window; }))
    throw std::runtime_error("test window not mapped");
  return window;
}

std::optional<XEvent> TX11TestDisplay::NextEvent(const std::function<bool(const XEvent&)>& accept) {
  const auto deadline = Deadline();
  for (;;) {
    // Events that Xlib has already queued do not make the socket readable, so the queue is emptied
    // before poll sleeps. XPending also flushes pending requests, such as the map request.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (accept(event)) return event;
    }
    pollfd readable{ConnectionNumber(display_), POLLIN, 0};
    // A time-out (0) and a failed poll (negative) both end the wait without an event.
    if (poll(&readable, 1, MsLeft(deadline)) <= 0) return std::nullopt;
  }
}

bool TX11TestDisplay::PollUntil(const std::function<bool()>& done) {
  const auto deadline = Deadline();
  while (!done()) {
    if (MsLeft(deadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace korvane::test
