#pragma once

#include <cstdint>
#include <functional>

namespace korvane {

// A timer of the main thread's event loop that fires once.
class TOneShotTimer {
 public:
  using TFired = std::function<void()>;

  virtual ~TOneShotTimer() = default;

  // Main thread. `fired` runs on the main thread once, `ms` milliseconds from now, unless Stop
  // or another Start comes first (a Start starts the wait over).
  virtual void Start(uint32_t ms, TFired fired) = 0;
  // Main thread.
  virtual void Stop() = 0;
};

}  // namespace korvane
