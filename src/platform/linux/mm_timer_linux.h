#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/mm_timer.h"

namespace korvane {

// A thread that sleeps to absolute CLOCK_MONOTONIC deadlines, the times its callback asks for,
// so that calls neither drift with the time the callback takes nor fall on a grid. It runs at
// real-time priority when the process may raise it, else at normal priority.
class TLinuxMMTimer final : public TMMTimer {
 public:
  TLinuxMMTimer() = default;
  ~TLinuxMMTimer() override;
  TLinuxMMTimer(const TLinuxMMTimer&) = delete;
  TLinuxMMTimer& operator=(const TLinuxMMTimer&) = delete;

  uint32_t NowMs() const override;
  void Start(TTick tick) override;
  void Wake() override;
  void Stop() override;
  bool Running() const override { return running_.load(std::memory_order_acquire); }

 private:
  void Run();
  // Sleeps until `deadline` (CLOCK_MONOTONIC nanoseconds), a Stop, or a Wake after the count
  // of wakes was `wakes`.
  void SleepUntil(int64_t deadline, uint64_t wakes);

  std::mutex control_;  // serialises Start and Stop from outside the timer's thread
  std::thread thread_;
  TTick tick_;
  std::atomic<bool> running_{false};
  std::mutex sleeping_;  // held only to count a wake and to wait
  std::condition_variable wakeUp_;
  std::atomic<uint64_t> wakes_{0};  // counted under sleeping_
};

}  // namespace korvane
