/*
 * Checks the activity lamps at two levels: TActivityLamps alone, with the time passed in as a
 * number, and TShowEvents, which reads a clock and hands its shows to the main-thread loop, where
 * lamp controls and a tray are updated. At the first level a test calls Trigger, then Compute,
 * then reads the positions. At the second it calls Trigger and then ServeUntil, because a
 * triggered show arrives through the loop. The clock there stands still, and the tests move it by
 * hand once the expected state has appeared. The spies record each call, so a repeated or missing
 * report shows in their lists.
 */
#include "midi/show_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/activity_flags.h"
#include "base/main_thread.h"
#include "midi/activity_lamps.h"
#include "support/alloc_counter.h"
#include "support/patience.h"
#include "support/watched_loop.h"

namespace korvane {
namespace {

// A reading far above the 300 ms glow time; readings below it have a test of their own.
constexpr uint32_t kStart = 100000;

// The step is 300 / Max in whole milliseconds, at least 1, and the position is age / step + 1,
// held at Max. For Max 4 the step is 75, so age 149 gives 149 / 75 + 1 = 2. Max 0 behaves like 1,
// and from age 300 on the position is 0.
TEST(ActivityLamps, PositionsOverTheGlow) {
  struct TCase {
    int Max;
    uint32_t Age;
    int Position;
  };
  const TCase cases[] = {
      {4, 0, 1},   {4, 74, 1},      {4, 75, 2},  {4, 149, 2}, {4, 150, 3},
      {4, 224, 3}, {4, 225, 4},     {4, 299, 4}, {4, 300, 0}, {4, 5000, 0},
      {3, 199, 2}, {3, 200, 3},     {7, 299, 7},  // the step 42 would count to 8
      {0, 299, 1},                                // a control without positions still glows
      {400, 0, 1}, {400, 299, 300},               // more positions than milliseconds: one per ms
  };
  for (const TCase& c : cases) {
    TActivityLamps lamps(c.Max);
    lamps.Trigger(kActivityMidiIn, kStart);
    lamps.Compute(kStart + c.Age);
    EXPECT_EQ(lamps.Position(1), c.Position) << "Max " << c.Max << ", age " << c.Age;
    EXPECT_EQ(lamps.ActivityMask(), c.Position > 0 ? kActivityMidiIn : 0);
  }
}

// Compute returns true only when a position differs from the one before: at 74 ms the lamp is
// still at 1, at 75 ms it moves to 2.
TEST(ActivityLamps, ReportsChangesOnly) {
  TActivityLamps lamps(4);
  EXPECT_FALSE(lamps.Compute(kStart));
  lamps.Trigger(kActivityMidiIn | kActivityMatched, kStart);
  EXPECT_TRUE(lamps.Compute(kStart + 10));
  EXPECT_FALSE(lamps.Compute(kStart + 74));
  EXPECT_TRUE(lamps.Compute(kStart + 75));
  EXPECT_EQ(lamps.Position(0), 2);
  EXPECT_EQ(lamps.Position(2), 0);
}

TEST(ActivityLamps, TriggeredEveryFiftyMillisecondsStaysAtOne) {
  TActivityLamps lamps(4);
  for (uint32_t t = kStart; t < kStart + 1000; t += 10) {
    // Each trigger restarts the age, so the largest age computed is 40 ms, below the step of 75.
    // Without the restart the lamp would be at 2 by 80 ms.
    if ((t - kStart) % 50 == 0) lamps.Trigger(kActivityKeyIn, t);
    lamps.Compute(t);
    ASSERT_EQ(lamps.Position(7), 1) << "at " << t - kStart;
  }
}

TEST(ActivityLamps, AgesAcrossTheClockWrap) {
  TActivityLamps lamps(4);
  lamps.Trigger(kActivityTimerIn, 0xFFFFFF00u);
  // The unsigned difference wraps to 0x11C, which is 284, and 284 / 75 + 1 = 4.
  lamps.Compute(0x1Cu);  // 284 ms later
  EXPECT_EQ(lamps.Position(5), 4);
}

// A clock that starts with the program reads below the glow time at first: lamps that were
// never triggered must not glow then, nor after Clear.
TEST(ActivityLamps, NeverTriggeredLampsAreDarkAtAnyClockReading) {
  // Measured from a trigger time of 0, each of these readings would give an age inside the glow.
  for (const uint32_t now : {0u, 1u, 150u, 299u}) {
    TActivityLamps lamps(4);
    EXPECT_FALSE(lamps.Compute(now)) << "at " << now;
    EXPECT_EQ(lamps.ActivityMask(), 0) << "at " << now;
    // A trigger at reading 0 must glow too, so a stored time of 0 cannot by itself mark an
    // untriggered lamp.
    lamps.Trigger(kActivityMidiIn, now);
    lamps.Compute(now);
    EXPECT_EQ(lamps.ActivityMask(), kActivityMidiIn) << "at " << now;
    lamps.Clear();
    lamps.Compute(now);
    EXPECT_EQ(lamps.ActivityMask(), 0) << "after Clear at " << now;
  }
}

// Keeps the positions in order of arrival; Shown gives the latest, or 0 for a lamp that was never
// set.
class TLampSpy : public TActivityLamp {
 public:
  int Max() const override { return MaxPosition; }
  void SetPosition(int position) override { Positions.push_back(position); }
  int Shown() const { return Positions.empty() ? 0 : Positions.back(); }

  int MaxPosition = 4;
  std::vector<int> Positions;
};

struct TTrayState {
  bool Incoming;
  bool Outgoing;
  bool Translating;
  bool operator==(const TTrayState&) const = default;
};

constexpr TTrayState kIdle{false, false, false};

class TTraySpy : public TTrayActivity {
 public:
  void ShowActivity(bool incoming, bool outgoing, bool translating) override {
    States.push_back({incoming, outgoing, translating});
  }
  std::vector<TTrayState> States;
};

// The main window's panel: lamps on every bit but 9, 11, 13 and 14; a clock that stands still
// until the test moves it.
class ShowEvents : public ::testing::Test {
 protected:
  // A bit without a lamp keeps a null control. Switching the tray on reports nothing to it, which
  // the exact lists of states rely on.
  void Start() {
    TShowEvents::TControls controls{};
    for (int i = 0; i < TActivityLamps::kCount; ++i) {
      if (i != 9 && i != 11 && i != 13 && i != 14) controls[i] = &lamps[i];
    }
    monitor = std::make_unique<TShowEvents>(controls, &tray, loop, [this] {
      ++clockReads;
      return now.load();
    });
    monitor->SetIndicatorsEnabled(true);
    monitor->SetTrayEnabled(true);
  }

  template <class TCondition>
  bool ServeUntil(TCondition condition) {
    return test::ServeUntil(loop, condition);
  }

  bool AllLampsDark() const {
    return std::all_of(lamps.begin(), lamps.end(), [](const TLampSpy& lamp) {
      return std::all_of(lamp.Positions.begin(), lamp.Positions.end(),
                         [](int position) { return position == 0; });
    });
  }

  test::TWatchedLoop loop;
  // Atomic, so that the clock callback can run on another thread than the test that moves the
  // clock.
  std::atomic<uint32_t> now{kStart};
  std::atomic<int> clockReads{0};
  std::array<TLampSpy, TActivityLamps::kCount> lamps;
  TTraySpy tray;
  // Declared last and so destroyed first, while the lamps, tray, clock and loop it refers to still
  // exist.
  std::unique_ptr<TShowEvents> monitor;
};

TEST_F(ShowEvents, ALampCountsUpAndGoesDark) {
  Start();
  monitor->Trigger(kActivityMidiIn);
  // The ages are 0, 75, 150, 225 and 300 ms. The clock moves only after a position has been seen,
  // so none can be skipped.
  for (int position : {1, 2, 3, 4, 0}) {
    ASSERT_TRUE(ServeUntil([&] { return lamps[1].Shown() == position; })) << position;
    now += 75;
  }
  EXPECT_EQ(lamps[1].Positions, (std::vector<int>{1, 2, 3, 4, 0}));
  // One report for each of the five positions, even where the tray's state repeats.
  EXPECT_EQ(tray.States, (std::vector<TTrayState>{{true, false, false},
                                                  {true, false, false},
                                                  {true, false, false},
                                                  {true, false, false},
                                                  kIdle}));
}

TEST_F(ShowEvents, WakesEveryFrameWhileALampGlows) {
  Start();
  monitor->Trigger(kActivityKeyOut);
  ASSERT_TRUE(ServeUntil([&] { return lamps[8].Shown() == 1; }));
  const int reads = clockReads;
  // The clock stands still and no further trigger comes, so more clock reads mean that the monitor
  // wakes by itself.
  EXPECT_TRUE(ServeUntil([&] { return clockReads >= reads + 3; }));
}

TEST_F(ShowEvents, TriggerAllocatesNothing) {
  Start();
  size_t allocations = 0;
  {
    test::TAllocationCounter counter;
    monitor->Trigger(kActivityMidiIn | kActivityMatched | kActivityMidiOut);
    monitor->Trigger(0);
    // Read before the expectation, whose own allocations must not count.
    allocations = counter.Count();
  }
  EXPECT_EQ(allocations, 0u);
}

TEST_F(ShowEvents, TrayStateByBit) {
  struct TCase {
    int Bit;
    TTrayState Tray;
    bool Lamp;
  };
  const TCase cases[] = {
      {0, {false, false, true}, true},
      {1, {true, false, false}, true},
      {3, kIdle, true},
      {4, kIdle, true},
      {9, kIdle, false},
      {11, {false, true, false}, false},
      {12, {false, true, false}, true},
      {13, {true, false, false}, false},
      {14, {false, true, false}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Bit);
    lamps = {};
    tray.States.clear();
    Start();
    monitor->Trigger(static_cast<uint16_t>(1u << c.Bit));
    // The tray gets a report even for bits that leave it idle, such as 3 and 9, so this wait also
    // works for bits without a lamp.
    ASSERT_TRUE(ServeUntil([&] { return !tray.States.empty(); }));
    EXPECT_EQ(tray.States[0], c.Tray);
    EXPECT_EQ(lamps[c.Bit].Shown(), c.Lamp ? 1 : 0);
    if (!c.Lamp) {
      EXPECT_TRUE(AllLampsDark());
    }
    monitor.reset();
  }
}

TEST_F(ShowEvents, SwitchingOffShowsTheRestStateAndStopsUpdates) {
  Start();
  monitor->Trigger(kActivityMidiOut);
  ASSERT_TRUE(ServeUntil([&] { return lamps[2].Shown() == 1; }));
  ASSERT_EQ(tray.States.size(), 1u);

  monitor->SetIndicatorsEnabled(false);
  // The rest state arrives within the call, before the loop is served again.
  EXPECT_EQ(lamps[2].Positions, (std::vector<int>{1, 0}));
  now += 75;
  ASSERT_TRUE(ServeUntil([&] { return tray.States.size() == 2; }));
  EXPECT_EQ(lamps[2].Positions, (std::vector<int>{1, 0}));

  monitor->SetIndicatorsEnabled(true);
  monitor->SetTrayEnabled(false);
  EXPECT_EQ(tray.States.back(), kIdle);
  now += 75;
  // The age ran on while the lamp was off: two moves make 150 ms, and 150 / 75 + 1 = 3.
  ASSERT_TRUE(ServeUntil([&] { return lamps[2].Shown() == 3; }));
  EXPECT_EQ(tray.States.size(), 3u);
}

TEST_F(ShowEvents, StopWhileAShowWaitsForTheMainThread) {
  Start();
  monitor->Trigger(kActivityTimerOut | kActivityMatched);
  ASSERT_TRUE(loop.WaitForHandovers(1));
  monitor->StopMonitor();
  // The show already handed over still arrives as 1, ahead of the rest state 0.
  EXPECT_EQ(lamps[6].Positions, (std::vector<int>{1, 0}));
  EXPECT_EQ(tray.States.back(), kIdle);
  const size_t shown = tray.States.size();
  monitor->StopMonitor();
  monitor.reset();
  EXPECT_EQ(tray.States.size(), shown);
}

TEST_F(ShowEvents, StepFromTheLastControlsMax) {
  struct TCase {
    std::vector<int> Maxes;  // of the controls on bits 0, 1, ...
    int Step;
  };
  // The last control present decides, whatever the others have: 2, 4, 3 gives 300 / 3 = 100. A
  // last Max of 0 counts as 1 and gives 300, while no control at all gives 1.
  const TCase cases[] = {{{4, 4, 4}, 75}, {{2, 4, 3}, 100}, {{}, 1}, {{4, 0}, 300}};
  for (const TCase& c : cases) {
    TShowEvents::TControls controls{};
    for (size_t i = 0; i < c.Maxes.size(); ++i) {
      lamps[i].MaxPosition = c.Maxes[i];
      controls[i] = &lamps[i];
    }
    TShowEvents shown(controls, nullptr, loop, [] { return kStart; });
    EXPECT_EQ(shown.Step(), c.Step) << c.Maxes.size() << " controls";
  }
}

}  // namespace
}  // namespace korvane
