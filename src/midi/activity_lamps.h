#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace korvane {

// The timing of the event monitor's lamps, one per bit of the activity word: a lamp glows for
// 300 ms after its last report, its position counting up from 1 every `step` milliseconds.
// Times are readings of a wrapping millisecond clock. A lamp that was never triggered is dark,
// whatever the clock reads.
class TActivityLamps {
 public:
  static constexpr int kCount = 15;
  static constexpr uint32_t kGlowMs = 300;

  // The positions run from 1 to `maxPosition`, below 1 taken as 1.
  explicit TActivityLamps(int maxPosition);

  // Any thread, lock-free: the set bits' lamps were active at `now`.
  void Trigger(uint16_t mask, uint32_t now);
  // The monitor thread: the positions at `now` (0 for a dark lamp); true when one changed.
  bool Compute(uint32_t now);
  // Dark lamps until the next Compute.
  void ClearPositions();
  // Forgets all activity as well.
  void Clear();

  int Position(int lamp) const { return positions_[lamp].load(std::memory_order_relaxed); }
  // The lamps that glowed at the last Compute.
  uint16_t ActivityMask() const { return activityMask_.load(std::memory_order_relaxed); }
  int Step() const { return step_; }

 private:
  int maxPosition_;
  int step_;
  std::array<std::atomic<uint32_t>, kCount> lastActivity_{};
  // The lamps whose last activity is a real report: a reading of 0 would otherwise pass for
  // one at time 0, and every lamp would glow while the clock is below the glow time.
  std::atomic<uint16_t> triggered_{0};
  std::array<std::atomic<int>, kCount> positions_{};
  std::atomic<uint16_t> activityMask_{0};
};

}  // namespace korvane
