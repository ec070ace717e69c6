#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/one_shot_timer.h"

namespace korvane {

// One-shot timers for a main loop that turns often: FireDue, called every turn, runs the
// timers whose time has come. Main thread.
class TPolledTimers {
 public:
  using TClock = std::chrono::steady_clock;

  explicit TPolledTimers(std::function<TClock::time_point()> now = TClock::now)
      : now_(std::move(now)) {}

  // The timer may outlive this object; it then never fires.
  std::unique_ptr<TOneShotTimer> Create();
  void FireDue();
  // When the next armed timer is due; none when no timer is armed.
  std::optional<TClock::time_point> NextDue() const;

 private:
  struct TState {
    bool Armed = false;
    TClock::time_point Due;
    TOneShotTimer::TFired Fired;
  };
  class TTimer;

  std::function<TClock::time_point()> now_;
  std::vector<std::weak_ptr<TState>> timers_;
};

}  // namespace korvane
