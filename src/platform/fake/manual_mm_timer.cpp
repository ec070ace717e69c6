/*
 * Runs the tick only inside Tick, on the caller's thread and under tickLock_, and keeps the time
 * it returns as the next call.
 */
#include "platform/fake/manual_mm_timer.h"

#include <utility>

namespace korvane {

namespace {

thread_local const TManualMMTimer* tTicking = nullptr;

}  // namespace

void TManualMMTimer::Start(TTick tick) {
  std::lock_guard lock(tickLock_);
  tick_ = std::move(tick);
  nextCall_.store(NowMs(), std::memory_order_release);
  startCount_.fetch_add(1, std::memory_order_acq_rel);
  running_.store(true, std::memory_order_release);
}

void TManualMMTimer::Wake() {
  if (Running()) nextCall_.store(NowMs(), std::memory_order_release);
}

void TManualMMTimer::Stop() {
  running_.store(false, std::memory_order_release);
  // A tick that stops its own timer already holds tickLock_, so waiting would deadlock; other
  // threads wait until a running tick has returned.
  if (tTicking == this) return;
  std::lock_guard wait(tickLock_);
}

bool TManualMMTimer::Tick() {
  std::lock_guard lock(tickLock_);
  if (!Running()) return false;
  tTicking = this;
  nextCall_.store(tick_(), std::memory_order_release);
  tTicking = nullptr;
  return true;
}

}  // namespace korvane
