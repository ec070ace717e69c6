/*
 * Emulates a mouse with XTest motion and button events over one connection. The calls that send
 * events or ask for the screen take the connection's lock, while ScreenAreaLocked and Button
 * expect it held, since the mutex cannot be taken twice by one thread. Absolute positions are
 * scaled into the primary screen's area, and wheel amounts become button clicks. Events are
 * flushed at the end of a call, without waiting for an answer.
 */
#include "platform/x11/x11_mouse.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <vector>

#include "platform/x11/primary_screen.h"

namespace korvane {

namespace {

// X has no wheel event in its core protocol; by convention a notch is a click of button 4 or 5.
constexpr unsigned int kWheelForward = 4;
constexpr unsigned int kWheelBackward = 5;

// X counts the buttons from left to right, so the middle one is 2 and the right one 3; any other
// value is sent as the left button.
unsigned int XButton(TMouse::TButton button) {
  switch (button) {
    case TMouse::TButton::Middle:
      return 2;
    case TMouse::TButton::Right:
      return 3;
    default:
      return 1;
  }
}

}  // namespace

std::unique_ptr<TMouse> CreateSystemMouse() {
  return TX11Mouse::Open(nullptr);
}

// XTest is required, so without it there is no mouse; a missing or old XRandR only leaves
// hasMonitors false.
std::unique_ptr<TX11Mouse> TX11Mouse::Open(const char* displayName) {
  std::unique_ptr<TX11Connection> connection = TX11Connection::Open(displayName);
  if (!connection) return nullptr;
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(connection->Get(), &eventBase, &errorBase, &major, &minor))
    return nullptr;
  // Monitors came with version 1.5; without them the root window is the screen.
  const bool hasMonitors = XRRQueryExtension(connection->Get(), &eventBase, &errorBase) &&
                           XRRQueryVersion(connection->Get(), &major, &minor) &&
                           (major > 1 || (major == 1 && minor >= 5));
  return std::unique_ptr<TX11Mouse>(new TX11Mouse(std::move(connection), hasMonitors));
}

TScreenSize TX11Mouse::PrimaryScreenSize() {
  std::lock_guard guard(connection_->Lock());
  const TScreenArea area = ScreenAreaLocked();
  return {area.Width, area.Height};
}

// Returns an empty area when the connection is broken or the root's size cannot be had;
// MoveToNormalized then does not move.
TScreenArea TX11Mouse::ScreenAreaLocked() {
  if (connection_->Broken()) return {};
  Display* display = connection_->Get();
  // Asked each time: the screen may have been resized or monitors added since.
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  if (!XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border,
                    &depth))
    return {};
  // The root starts at 0,0, so without a primary monitor PrimaryScreenArea looks for the one at
  // 0,0.
  const TScreenArea whole{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  if (!hasMonitors_) return whole;
  int count = 0;
  // True asks for active monitors only.
  XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  if (info == nullptr) return whole;
  std::vector<TMonitorArea> monitors;
  for (int i = 0; i < count; ++i) {
    monitors.push_back(
        {{info[i].x, info[i].y, info[i].width, info[i].height}, info[i].primary != 0});
  }
  // The array belongs to the library and is freed here, after its values were copied into
  // monitors.
  XRRFreeMonitors(info);
  return PrimaryScreenArea(whole, monitors);
}

void TX11Mouse::MoveBy(int32_t dx, int32_t dy) {
  std::lock_guard guard(connection_->Lock());
  if (connection_->Broken()) return;
  XTestFakeRelativeMotionEvent(connection_->Get(), dx, dy, CurrentTime);
  XFlush(connection_->Get());
}

void TX11Mouse::MoveToNormalized(uint16_t x, uint16_t y) {
  std::lock_guard guard(connection_->Lock());
  const TScreenArea screen = ScreenAreaLocked();
  if (screen.Width <= 0 || screen.Height <= 0) return;
  Display* display = connection_->Get();
  // The event takes root coordinates, so the monitor's origin is added: on a primary monitor that
  // starts at X 1920, its pixel 100 is 2020.
  XTestFakeMotionEvent(display, DefaultScreen(display),
                       screen.X + NormalizedToPixel(x, screen.Width),
                       screen.Y + NormalizedToPixel(y, screen.Height), CurrentTime);
  XFlush(display);
}

void TX11Mouse::Press(TButton button) {
  std::lock_guard guard(connection_->Lock());
  Button(XButton(button), true);
  XFlush(connection_->Get());
}

void TX11Mouse::Release(TButton button) {
  std::lock_guard guard(connection_->Lock());
  Button(XButton(button), false);
  XFlush(connection_->Get());
}

// The lock also guards the remainder kept in wheel_. Starting from no remainder, 300 gives two
// clicks of button 4 and leaves 60, so a further 60 gives the third; -240 gives two clicks of
// button 5.
void TX11Mouse::Wheel(int32_t delta) {
  std::lock_guard guard(connection_->Lock());
  const int32_t notches = wheel_.Add(delta);
  const unsigned int button = notches > 0 ? kWheelForward : kWheelBackward;
  for (int32_t i = 0; i < std::abs(notches); ++i) {
    Button(button, true);
    Button(button, false);
  }
  XFlush(connection_->Get());
}

// Leaves flushing to the caller, so that the clicks of several notches go out together.
void TX11Mouse::Button(unsigned int button, bool down) {
  if (connection_->Broken()) return;
  XTestFakeButtonEvent(connection_->Get(), button, down ? True : False, CurrentTime);
}

}  // namespace korvane
