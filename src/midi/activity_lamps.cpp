#include "midi/activity_lamps.h"

#include <algorithm>

namespace korvane {

// A lamp with more positions than the glow has milliseconds counts one per millisecond (a step
// of 0 would divide by zero in Compute).
TActivityLamps::TActivityLamps(int maxPosition)
    : maxPosition_(std::max(maxPosition, 1)),
      step_(std::max(static_cast<int>(kGlowMs) / maxPosition_, 1)) {}

// A late or reordered timestamp only shifts a lamp by one frame.
void TActivityLamps::Trigger(uint16_t mask, uint32_t now) {
  for (int i = 0; i < kCount; ++i) {
    if ((mask & (1u << i)) != 0) lastActivity_[i].store(now, std::memory_order_relaxed);
  }
  triggered_.fetch_or(mask, std::memory_order_release);
}

bool TActivityLamps::Compute(uint32_t now) {
  bool changed = false;
  uint16_t mask = 0;
  const uint16_t triggered = triggered_.load(std::memory_order_acquire);
  for (int i = 0; i < kCount; ++i) {
    const uint32_t age = now - lastActivity_[i].load(std::memory_order_relaxed);
    int position = 0;
    if ((triggered & (1u << i)) != 0 && age < kGlowMs) {
      mask |= static_cast<uint16_t>(1u << i);
      // A step that does not divide the glow evenly would count past the last position.
      position = std::min(static_cast<int>(age) / step_ + 1, maxPosition_);
    }
    if (positions_[i].exchange(position, std::memory_order_relaxed) != position) changed = true;
  }
  activityMask_.store(mask, std::memory_order_relaxed);
  return changed;
}

void TActivityLamps::ClearPositions() {
  for (std::atomic<int>& position : positions_)
    position.store(0, std::memory_order_relaxed);
}

void TActivityLamps::Clear() {
  for (std::atomic<uint32_t>& time : lastActivity_)
    time.store(0, std::memory_order_relaxed);
  triggered_.store(0, std::memory_order_relaxed);
  ClearPositions();
  activityMask_.store(0, std::memory_order_relaxed);
}

}  // namespace korvane
