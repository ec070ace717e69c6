#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/mm_timer.h"

namespace korvane {

// A thread that sleeps to absolute CLOCK_MONOTONIC deadlines, so that the period does not
// drift with the time the callback takes. It runs at real-time priority when the process may
// raise it, else at normal priority.
class TLinuxMMTimer final : public TMMTimer {
 public:
  TLinuxMMTimer() = default;
  ~TLinuxMMTimer() override;
  TLinuxMMTimer(const TLinuxMMTimer&) = delete;
  TLinuxMMTimer& operator=(const TLinuxMMTimer&) = delete;

  uint32_t NowMs() const override;
  void Start(uint32_t periodMs, TTick tick) override;
  void Stop() override;
  bool Running() const override { return running_.load(std::memory_order_acquire); }

 private:
  void Run(uint32_t periodMs);

  std::mutex control_;  // serialises Start and Stop from outside the timer's thread
  std::thread thread_;
  TTick tick_;
  std::atomic<bool> running_{false};
};

}  // namespace korvane
