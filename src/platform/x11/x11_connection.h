#pragma once

#include <atomic>
#include <memory>
#include <mutex>

// Xlib's connection type, declared here so that users of this header do not get Xlib's macros.
typedef struct _XDisplay Display;

namespace korvane {

// A connection of our own to an X display, used only under its lock. X errors caused by our
// requests never end the process (Xlib's default would): inside a TX11ErrorTrap they are
// recorded, elsewhere dropped. A lost connection marks the connection broken instead of
// ending the process; a broken connection does nothing.
class TX11Connection {
 public:
  // None when the display cannot be opened; nullptr names the default display ($DISPLAY).
  static std::unique_ptr<TX11Connection> Open(const char* displayName);
  ~TX11Connection();
  TX11Connection(const TX11Connection&) = delete;
  TX11Connection& operator=(const TX11Connection&) = delete;

  Display* Get() const { return display_; }
  std::mutex& Lock() { return lock_; }
  bool Broken() const { return broken_.load(std::memory_order_acquire); }

 private:
  explicit TX11Connection(Display* display);
  static void OnConnectionLost(Display* display, void* connection);

  Display* display_;
  std::mutex lock_;
  std::atomic<bool> broken_{false};
};

// Records the first X error of the requests that this thread makes on one connection while
// the trap exists. Create it with the connection's lock held.
class TX11ErrorTrap {
 public:
  explicit TX11ErrorTrap(Display* display);
  ~TX11ErrorTrap();
  TX11ErrorTrap(const TX11ErrorTrap&) = delete;
  TX11ErrorTrap& operator=(const TX11ErrorTrap&) = delete;

  // Waits until the server has handled every request made so far; returns the first error
  // code, 0 when there was none. Without a call the trap waits when it ends.
  int Sync();

  // For the error handler: the innermost trap of this thread for the display, if any.
  static TX11ErrorTrap* Catching(Display* display);
  void Record(int errorCode) {
    if (error_ == 0) error_ = errorCode;
  }

 private:
  Display* display_;
  int error_ = 0;
  bool synced_ = false;
  TX11ErrorTrap* outer_;
};

}  // namespace korvane
