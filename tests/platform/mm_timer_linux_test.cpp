#include "platform/linux/mm_timer_linux.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace korvane {
namespace {

using namespace std::chrono_literals;

// Generous, so that a loaded machine never fails a test; only a broken timer waits this long.
constexpr auto kPatience = 20s;

// Counts ticks and lets the test wait until a number of them happened.
class TTickCounter {
 public:
  void Count() {
    std::lock_guard lock(lock_);
    ++ticks_;
    changed_.notify_all();
  }
  bool WaitFor(int ticks) {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, kPatience, [&] { return ticks_ >= ticks; });
  }
  int Ticks() {
    std::lock_guard lock(lock_);
    return ticks_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int ticks_ = 0;
};

TEST(LinuxMMTimer, FiresUntilStopped) {
  TLinuxMMTimer timer;
  TTickCounter counter;
  EXPECT_FALSE(timer.Running());
  timer.Start([&] {
    counter.Count();
    return timer.NowMs() + 1;
  });
  EXPECT_TRUE(timer.Running());
  ASSERT_TRUE(counter.WaitFor(5));
  timer.Stop();
  EXPECT_FALSE(timer.Running());
  const int stoppedAt = counter.Ticks();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(counter.Ticks(), stoppedAt);
}

TEST(LinuxMMTimer, StopsFromInsideItsCallbackAndStartsAgain) {
  TLinuxMMTimer timer;
  TTickCounter counter;
  timer.Start([&] {
    counter.Count();
    if (counter.Ticks() == 3) timer.Stop();
    return timer.NowMs() + 1;
  });
  ASSERT_TRUE(counter.WaitFor(3));
  timer.Stop();  // waits for the thread that stopped itself
  EXPECT_FALSE(timer.Running());
  EXPECT_EQ(counter.Ticks(), 3);

  TTickCounter again;
  timer.Start([&] {
    again.Count();
    return timer.NowMs() + 1;
  });
  EXPECT_TRUE(again.WaitFor(2));
  // Before the counter goes: the timer would still tick into it.
  timer.Stop();
}

TEST(LinuxMMTimer, StopWaitsForARunningCallback) {
  TLinuxMMTimer timer;
  std::atomic<bool> entered{false};
  std::atomic<bool> stopReturned{false};
  std::atomic<bool> returnedTooEarly{false};
  std::atomic<int> calls{0};
  timer.Start([&] {
    if (calls.fetch_add(1) == 0) {
      entered = true;
      // Lingers while Stop is waiting; Stop must not return meanwhile.
      std::this_thread::sleep_for(50ms);
      returnedTooEarly = stopReturned.load();
    }
    return timer.NowMs() + 1;
  });
  const auto giveUp = std::chrono::steady_clock::now() + kPatience;
  while (!entered && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::yield();
  ASSERT_TRUE(entered);
  timer.Stop();
  stopReturned = true;
  EXPECT_FALSE(returnedTooEarly);
}

// Called at once, then not before the time asked for (an hour away here) unless woken: a
// timer that is due sooner than the callback knew wakes it.
TEST(LinuxMMTimer, CallsAtTheTimeAskedForOrWhenWoken) {
  TLinuxMMTimer timer;
  TTickCounter counter;
  timer.Start([&] {
    counter.Count();
    return timer.NowMs() + 3'600'000;
  });
  ASSERT_TRUE(counter.WaitFor(1));
  timer.Wake();
  ASSERT_TRUE(counter.WaitFor(2));
  timer.Wake();
  ASSERT_TRUE(counter.WaitFor(3));
  timer.Stop();
  EXPECT_EQ(counter.Ticks(), 3);
}

TEST(LinuxMMTimer, ClockMovesForward) {
  TLinuxMMTimer timer;
  const uint32_t first = timer.NowMs();
  std::this_thread::sleep_for(5ms);
  EXPECT_GT(static_cast<int32_t>(timer.NowMs() - first), 0);
}

}  // namespace
}  // namespace korvane
