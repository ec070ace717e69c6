#pragma once

#include <atomic>

namespace korvane {

// The switches of keystroke actions, owned by one engine's context. Written by the main thread,
// read by any.
class TKeySwitches {
 public:
  void SetSuppressKeysWhenActive(bool on) { suppressKeys_.store(on, std::memory_order_relaxed); }
  bool SuppressKeysWhenActive() const { return suppressKeys_.load(std::memory_order_relaxed); }
  void SetSuppressKeyInWhenActive(bool on) { suppressKeyIn_.store(on, std::memory_order_relaxed); }
  bool SuppressKeyInWhenActive() const { return suppressKeyIn_.load(std::memory_order_relaxed); }
  // Whether one of this program's windows is the active application.
  void SetApplicationActive(bool on) { applicationActive_.store(on, std::memory_order_relaxed); }
  bool ApplicationActive() const { return applicationActive_.load(std::memory_order_relaxed); }

  bool OutgoingSuppressed() const { return SuppressKeysWhenActive() && ApplicationActive(); }
  bool IncomingSuppressed() const { return SuppressKeyInWhenActive() && ApplicationActive(); }

 private:
  std::atomic<bool> suppressKeys_{false};
  std::atomic<bool> suppressKeyIn_{false};
  std::atomic<bool> applicationActive_{false};
};

}  // namespace korvane
