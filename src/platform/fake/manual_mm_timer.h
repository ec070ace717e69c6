#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/mm_timer.h"

namespace korvane {

// A clock that the test sets and a timer that the test ticks: nothing happens by itself. It
// keeps the time that the last call (or Start, or Wake) asked to be called next.
class TManualMMTimer final : public TMMTimer {
 public:
  uint32_t NowMs() const override { return now_.load(std::memory_order_acquire); }
  void Start(TTick tick) override;
  void Wake() override;
  void Stop() override;
  bool Running() const override { return running_.load(std::memory_order_acquire); }

  void SetNow(uint32_t ms) { now_.store(ms, std::memory_order_release); }
  void Advance(uint32_t ms) { now_.fetch_add(ms, std::memory_order_acq_rel); }
  // Calls the tick once if the timer runs; returns whether it did.
  bool Tick();

  uint32_t NextCall() const { return nextCall_.load(std::memory_order_acquire); }
  int StartCount() const { return startCount_.load(std::memory_order_acquire); }

 private:
  std::mutex tickLock_;  // held while the tick runs, so that Stop can wait for it
  TTick tick_;
  std::atomic<uint32_t> now_{0};
  std::atomic<uint32_t> nextCall_{0};
  std::atomic<int> startCount_{0};
  std::atomic<bool> running_{false};
};

}  // namespace korvane
