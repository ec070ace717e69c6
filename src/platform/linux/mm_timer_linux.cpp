#include "platform/linux/mm_timer_linux.h"

#include <time.h>

#include <chrono>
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

void TLinuxMMTimer::Start(TTick tick) {
  std::lock_guard lock(control_);
  running_.store(false, std::memory_order_release);
  // A timer stopped from its own callback may still be returning from it.
  if (thread_.joinable()) thread_.join();
  tick_ = std::move(tick);
  running_.store(true, std::memory_order_release);
  thread_ = std::thread(&TLinuxMMTimer::Run, this);
}

void TLinuxMMTimer::Wake() {
  {
    // Counted under the mutex, so that the thread cannot miss it between its check and its
    // wait.
    std::lock_guard lock(sleeping_);
    wakes_.fetch_add(1);
  }
  wakeUp_.notify_one();
}

void TLinuxMMTimer::Stop() {
  running_.store(false, std::memory_order_release);
  if (tTicking == this) return;
  std::lock_guard lock(control_);
  Wake();
  if (thread_.joinable()) thread_.join();
}

void TLinuxMMTimer::SleepUntil(int64_t deadline, uint64_t wakes) {
  // The steady clock's waits are CLOCK_MONOTONIC deadlines, the clock of NowMs.
  const std::chrono::steady_clock::time_point until{std::chrono::nanoseconds(deadline)};
  std::unique_lock lock(sleeping_);
  wakeUp_.wait_until(lock, until, [&] { return wakes_.load() != wakes || !Running(); });
}

void TLinuxMMTimer::Run() {
  tTicking = this;
  RaiseThreadPriority(kRealtimePriority);
  while (Running()) {
    // Read before the call, so that a Wake while it runs is not lost.
    const uint64_t wakes = wakes_.load();
    const uint32_t next = tick_();
    if (!Running()) break;
    // The time asked for, as a deadline in the clock's nanoseconds: NowMs is whole
    // milliseconds of the same clock.
    const int64_t now = MonotonicNanos();
    const auto ahead = static_cast<int32_t>(next - static_cast<uint32_t>(now / kNanosPerMilli));
    if (ahead <= 0) continue;
    SleepUntil((now / kNanosPerMilli + ahead) * kNanosPerMilli, wakes);
  }
}

}  // namespace korvane
