/*
 * Keeps X errors and lost connections from ending the process, through process-wide Xlib handlers
 * placed in front of the earlier ones. An error goes to the current thread's innermost trap for
 * its display; without one it is dropped if the display was opened here, and otherwise passed to
 * the earlier handler. A list of own displays, under a lock of its own, tells the last two cases
 * apart.
 */
#include "platform/x11/x11_connection.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace korvane {

namespace {

thread_local TX11ErrorTrap* tTrap = nullptr;
std::atomic<XErrorHandler> gOtherHandler{nullptr};
std::atomic<XIOErrorHandler> gOtherIOHandler{nullptr};

std::mutex& OwnDisplaysLock() {
  static std::mutex lock;
  return lock;
}

std::vector<Display*>& OwnDisplays() {
  static std::vector<Display*> displays;
  return displays;
}

bool IsOwnDisplay(Display* display) {
  std::lock_guard guard(OwnDisplaysLock());
  const std::vector<Display*>& displays = OwnDisplays();
  return std::find(displays.begin(), displays.end(), display) != displays.end();
}

int OnXError(Display* display, XErrorEvent* event) {
  if (TX11ErrorTrap* trap = TX11ErrorTrap::Catching(display)) {
    trap->Record(event->error_code);
    return 0;
  }
  if (IsOwnDisplay(display)) return 0;
  XErrorHandler other = gOtherHandler.load(std::memory_order_acquire);
  return other != nullptr ? other(display, event) : 0;
}

// Returning lets Xlib go on to the connection's exit handler (OnConnectionLost).
int OnXIOError(Display* display) {
  if (IsOwnDisplay(display)) return 0;
  XIOErrorHandler other = gOtherIOHandler.load(std::memory_order_acquire);
  return other != nullptr ? other(display) : 0;
}

// Errors of other connections in the process still reach the handlers that were there before.
void InstallErrorHandlers() {
  XErrorHandler previous = XSetErrorHandler(OnXError);
  // When the handler is already installed, storing it as the other one would make OnXError call
  // itself without end.
  if (previous != OnXError) gOtherHandler.store(previous, std::memory_order_release);
  XIOErrorHandler previousIO = XSetIOErrorHandler(OnXIOError);
  if (previousIO != OnXIOError) gOtherIOHandler.store(previousIO, std::memory_order_release);
}

}  // namespace

TX11ErrorTrap* TX11ErrorTrap::Catching(Display* display) {
  for (TX11ErrorTrap* trap = tTrap; trap != nullptr; trap = trap->outer_) {
    if (trap->display_ == display) return trap;
  }
  return nullptr;
}

std::unique_ptr<TX11Connection> TX11Connection::Open(const char* displayName) {
  Display* display = XOpenDisplay(displayName);
  if (display == nullptr) return nullptr;
  return std::unique_ptr<TX11Connection>(new TX11Connection(display));
}

TX11Connection::TX11Connection(Display* display) : display_(display) {
  {
    std::lock_guard guard(OwnDisplaysLock());
    OwnDisplays().push_back(display_);
  }
  InstallErrorHandlers();
  // Without an exit handler of its own for this display, Xlib would end the process once
  // OnXIOError returns.
  XSetIOErrorExitHandler(display_, &TX11Connection::OnConnectionLost, this);
}

TX11Connection::~TX11Connection() {
  {
    std::lock_guard guard(lock_);
    // Closing can still bring in errors of earlier requests, so the display leaves the list only
    // afterwards; until then OnXError recognises it as own.
    XCloseDisplay(display_);
  }
  std::lock_guard guard(OwnDisplaysLock());
  std::erase(OwnDisplays(), display_);
}

// Runs inside an Xlib call whose caller holds the connection's lock, so it only sets an atomic
// flag and must not take that lock.
void TX11Connection::OnConnectionLost(Display*, void* connection) {
  static_cast<TX11Connection*>(connection)->broken_.store(true, std::memory_order_release);
}

TX11ErrorTrap::TX11ErrorTrap(Display* display) : display_(display), outer_(tTrap) {
  // Another part of the process may have replaced the handler since.
  InstallErrorHandlers();
  tTrap = this;
}

TX11ErrorTrap::~TX11ErrorTrap() {
  // Errors arrive later than the requests that caused them; they must be in before the trap leaves
  // the chain, or they would reach an outer trap or be dropped.
  if (!synced_) XSync(display_, False);
  // Right only when traps end in the reverse order of their creation, on the thread that created
  // them.
  tTrap = outer_;
}

int TX11ErrorTrap::Sync() {
  XSync(display_, False);
  synced_ = true;
  return error_;
}

}  // namespace korvane
