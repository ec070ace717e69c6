/*
 * Checks one-shot timers that fire when FireDue is called, not by themselves. The clock is a
 * function handed to the timer set, so the tests move time by adding to now and need no waiting.
 */
#include "app/polled_timers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

using namespace std::chrono_literals;

class PolledTimers : public ::testing::Test {
 protected:
  TPolledTimers::TClock::time_point now{};
  // Reads now at each call, so a change to that member is seen at once.
  TPolledTimers timers{[this] { return now; }};
  std::vector<std::string> fired;
};

TEST_F(PolledTimers, FiresOnceWhenDue) {
  const auto timer = timers.Create();
  timer->Start(100, [this] { fired.push_back("a"); });
  now += 99ms;
  timers.FireDue();
  EXPECT_TRUE(fired.empty());
  now += 1ms;
  timers.FireDue();
  // The second call must add nothing, because firing disarms the timer.
  timers.FireDue();
  EXPECT_EQ(fired, std::vector<std::string>{"a"});
}

TEST_F(PolledTimers, NextDueIsTheEarliestArmedTimer) {
  EXPECT_EQ(timers.NextDue(), std::nullopt);
  const auto late = timers.Create();
  const auto early = timers.Create();
  late->Start(300, [] {});
  early->Start(100, [] {});
  EXPECT_EQ(timers.NextDue(), now + 100ms);
  early->Stop();
  EXPECT_EQ(timers.NextDue(), now + 300ms);
  now += 300ms;
  timers.FireDue();
  EXPECT_EQ(timers.NextDue(), std::nullopt);
}

TEST_F(PolledTimers, StartOverStopAndRestartFromTheFiring) {
  const auto timer = timers.Create();
  timer->Start(100, [this] { fired.push_back("first"); });
  now += 60ms;
  // Starting again replaces both the callback and the due time. The timer is now due at 160 ms
  // instead of 100, so nothing fires at 120.
  timer->Start(100, [this] { fired.push_back("second"); });
  now += 60ms;
  timers.FireDue();
  EXPECT_TRUE(fired.empty());
  now += 40ms;
  timers.FireDue();
  EXPECT_EQ(fired, std::vector<std::string>{"second"});

  timer->Start(10, [this] { fired.push_back("stopped"); });
  timer->Stop();
  now += 1s;
  timers.FireDue();
  EXPECT_EQ(fired.size(), 1u);

  timer->Start(0, [&] {
    fired.push_back("again");
    // The callback restarts its own timer, and that start must outlast the firing that is still
    // under way.
    timer->Start(5, [this] { fired.push_back("restarted"); });
  });
  timers.FireDue();
  now += 5ms;
  timers.FireDue();
  EXPECT_EQ(fired, (std::vector<std::string>{"second", "again", "restarted"}));
}

TEST_F(PolledTimers, AFreedTimerNeverFiresAndAFiringMayFreeItsTimer) {
  auto freed = timers.Create();
  freed->Start(0, [this] { fired.push_back("freed"); });
  freed.reset();
  auto self = timers.Create();
  self->Start(0, [&] {
    fired.push_back("self");
    // Frees the timer while its callback runs. The push comes first because the captures may go
    // with the timer.
    self.reset();
  });
  timers.FireDue();
  EXPECT_EQ(fired, std::vector<std::string>{"self"});
}

}  // namespace
}  // namespace korvane
