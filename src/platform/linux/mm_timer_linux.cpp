#include "platform/linux/mm_timer_linux.h"

#include <time.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/thread_priority.h"

namespace korvane {

namespace {

// Below the threads of an audio server, which usually run between 70 and 90.
constexpr int kRealtimePriority = 60;
constexpr int64_t kNanosPerMilli = 1'000'000;
constexpr int64_t kNanosPerSecond = 1'000'000'000;

// The timer whose callback runs on this thread, so that Stop knows it is called from inside.
thread_local const TLinuxMMTimer* tTicking = nullptr;

int64_t MonotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

timespec ToTimespec(int64_t nanos) {
  timespec at{};
  at.tv_sec = static_cast<time_t>(nanos / kNanosPerSecond);
  at.tv_nsec = static_cast<long>(nanos % kNanosPerSecond);
  return at;
}

}  // namespace

std::unique_ptr<TMMTimer> CreateSystemMMTimer() {
  return std::make_unique<TLinuxMMTimer>();
}

TLinuxMMTimer::~TLinuxMMTimer() {
  Stop();
}

uint32_t TLinuxMMTimer::NowMs() const {
  return static_cast<uint32_t>(MonotonicNanos() / kNanosPerMilli);
}

void TLinuxMMTimer::Start(uint32_t periodMs, TTick tick) {
  std::lock_guard lock(control_);
  running_.store(false, std::memory_order_release);
  // A timer stopped from its own callback may still be returning from it.
  if (thread_.joinable()) thread_.join();
  tick_ = std::move(tick);
  running_.store(true, std::memory_order_release);
  thread_ = std::thread(&TLinuxMMTimer::Run, this, periodMs > 0 ? periodMs : 1);
}

void TLinuxMMTimer::Stop() {
  running_.store(false, std::memory_order_release);
  if (tTicking == this) return;
  std::lock_guard lock(control_);
  if (thread_.joinable()) thread_.join();
}

void TLinuxMMTimer::Run(uint32_t periodMs) {
  tTicking = this;
  RaiseThreadPriority(kRealtimePriority);
  const int64_t period = static_cast<int64_t>(periodMs) * kNanosPerMilli;
  int64_t deadline = MonotonicNanos();
  while (Running()) {
    deadline += period;
    const timespec at = ToTimespec(deadline);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
    if (!Running()) break;
    tick_();
    // After a stall, go on from now rather than calling the missed periods in a burst.
    const int64_t now = MonotonicNanos();
    if (now - deadline > period) deadline = now;
  }
}

}  // namespace korvane
