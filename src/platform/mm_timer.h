#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace korvane {

// A millisecond clock and one periodic timer whose callback runs on the timer's own thread.
class TMMTimer {
 public:
  using TTick = std::function<void()>;

  virtual ~TMMTimer() = default;

  // Milliseconds of a steady clock, wrapping around after about 49.7 days: compare readings
  // by their difference, never by their order.
  virtual uint32_t NowMs() const = 0;

  // Calls `tick` every `periodMs` milliseconds on the timer's thread until Stop. Not to be
  // called while the timer runs, nor from inside `tick`.
  virtual void Start(uint32_t periodMs, TTick tick) = 0;

  // From inside `tick` it only asks the timer to end after the call returns. From any other
  // thread it returns once no call of `tick` is running and none will follow.
  virtual void Stop() = 0;

  // True from Start until Stop was called.
  virtual bool Running() const = 0;
};

// The operating system's timer.
std::unique_ptr<TMMTimer> CreateSystemMMTimer();

}  // namespace korvane
