#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace korvane {

// A millisecond clock and one timer whose callback runs on the timer's own thread, at the
// times the callback asks for: no wake-ups between them.
class TMMTimer {
 public:
  // Returns the time of the next call, in the clock of NowMs.
  using TTick = std::function<uint32_t()>;

  virtual ~TMMTimer() = default;

  // Milliseconds of a steady clock, wrapping around after about 49.7 days: compare readings
  // by their difference, never by their order.
  virtual uint32_t NowMs() const = 0;

  // Calls `tick` at once on the timer's thread, then each time at the time it returned, until
  // Stop. Not to be called while the timer runs, nor from inside `tick`.
  virtual void Start(TTick tick) = 0;

  // Any thread but the timer's: calls `tick` again soon rather than at the time it asked for,
  // since what it depends on changed. Does nothing while the timer does not run.
  virtual void Wake() = 0;

  // From inside `tick` it only asks the timer to end after the call returns. From any other
  // thread it returns once no call of `tick` is running and none will follow.
  virtual void Stop() = 0;

  // True from Start until Stop was called.
  virtual bool Running() const = 0;
};

// The operating system's timer.
std::unique_ptr<TMMTimer> CreateSystemMMTimer();

}  // namespace korvane
