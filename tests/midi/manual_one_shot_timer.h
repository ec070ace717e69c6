#pragma once

#include <cstdint>
#include <utility>

#include "platform/one_shot_timer.h"

namespace korvane::test {

// A one-shot timer that fires only when the test says so.
class TManualOneShotTimer final : public TOneShotTimer {
 public:
  void Start(uint32_t ms, TFired fired) override {
    IntervalMs = ms;
    fired_ = std::move(fired);
    ++Starts;
  }
  void Stop() override { fired_ = nullptr; }
  bool Running() const { return static_cast<bool>(fired_); }

  // Fires once if started; returns whether it did.
  bool Fire() {
    if (!fired_) return false;
    TFired fired = std::move(fired_);
    fired_ = nullptr;
    fired();
    return true;
  }

  uint32_t IntervalMs = 0;
  int Starts = 0;

 private:
  TFired fired_;
};

}  // namespace korvane::test
