#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/timer_manager.h"
#include "platform/fake/manual_mm_timer.h"

namespace korvane::test {

// A timer manager on a manual clock, put in place of the process-wide one while it lives; it
// records every firing reported to the engine.
class TManualTimers {
 public:
  struct TFiring {
    uint32_t At;  // ms since the start
    int32_t Id;
    bool operator==(const TFiring&) const = default;
  };

  explicit TManualTimers(uint32_t start = 1000) : start_(start) {
    auto clock = std::make_unique<TManualMMTimer>();
    clock_ = clock.get();
    clock_->SetNow(start);
    manager_ = std::make_unique<TTTManager>(std::move(clock));
    Firings.reserve(4096);  // so that recording a firing allocates nothing
    manager_->SetOnFire([this](TTransTimerManager&, int32_t id) {
      Firings.push_back({Now(), id});
    });
    SetTimerManager(manager_.get());
  }
  ~TManualTimers() { SetTimerManager(nullptr); }

  TManualMMTimer& Clock() { return *clock_; }
  TTTManager& Manager() { return *manager_; }
  uint32_t Now() const { return clock_->NowMs() - start_; }

  // Moves the clock on by `ms` in steps of the catch-up pace, ticking while the timer runs.
  void Run(uint32_t ms) {
    for (uint32_t done = 0; done < ms; done += TTTManager::kCatchUpPeriodMs) {
      clock_->Advance(TTTManager::kCatchUpPeriodMs);
      clock_->Tick();
    }
  }

  // When the timer of this id fired.
  std::vector<uint32_t> Times(int32_t id) const {
    std::vector<uint32_t> times;
    for (const TFiring& firing : Firings) {
      if (firing.Id == id) times.push_back(firing.At);
    }
    return times;
  }

  std::vector<TFiring> Firings;

 private:
  uint32_t start_;
  TManualMMTimer* clock_;
  std::unique_ptr<TTTManager> manager_;
};

}  // namespace korvane::test
