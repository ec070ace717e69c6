#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/timer_manager.h"
#include "platform/mm_timer.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;

// Generous, so that a loaded machine never fails a test; only a broken timer waits this long.
constexpr auto kPatience = 20s;

template <class TCondition>
bool WaitUntil(TCondition condition) {
  const auto giveUp = std::chrono::steady_clock::now() + kPatience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(TimerManagerOnSystemTimer, FiresItsCountAndStops) {
  TTTManager manager(CreateSystemMMTimer());
  std::atomic<int> fired{0};
  manager.StartCallbackTimer(
      "three", 1, [&](const std::string&) { ++fired; }, 3, 1);
  ASSERT_TRUE(WaitUntil([&] { return fired.load() == 3; }));
  EXPECT_EQ(manager.Cleanup(), 0);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(fired.load(), 3);

  // Starts again after it stopped itself.
  manager.StartCallbackTimer(
      "three", 1, [&](const std::string&) { ++fired; }, 3, 1);
  EXPECT_TRUE(WaitUntil([&] { return fired.load() == 6; }));
}

TEST(TimerManagerOnSystemTimer, ControlFromSeveralThreadsWhileTicking) {
  TTTManager manager(CreateSystemMMTimer());
  auto callback = [](const std::string&) {};

  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      const std::string name = "t" + std::to_string(t);
      for (int i = 0; i < 200; ++i) {
        manager.StartCallbackTimer(name, 0, callback, 0, 1);
        if (i % 7 == 0) std::this_thread::sleep_for(3ms);  // lets some ticks fire
        switch ((i + t) % 5) {
          case 0:
            manager.Kill(name);
            break;
          case 1:
            manager.Pause();
            manager.Resume();
            break;
          case 2:
            manager.StopAll();
            break;
          default:
            manager.Cleanup();
        }
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();

  // Still in order afterwards: a new timer fires, and the manager is idle once it is done.
  manager.StopAll();
  std::atomic<bool> last{false};
  manager.StartCallbackTimer(
      "last", 0, [&](const std::string&) { last = true; }, 1, 1);
  EXPECT_TRUE(WaitUntil([&] { return last.load() && manager.Cleanup() == 0; }));
}

}  // namespace
}  // namespace korvane
