/*
 * Runs the timer manager on a manual clock and checks when timers fire, how they end and when the
 * platform timer is asked to call. Starting a timer resolves its operands from the locals and
 * globals and files it under its name's id; ticks then fire what is due, to the engine or to a
 * callback. Times are counted from the creation of the TManualTimers. Tables of cases use a
 * manager of their own, so that no timer carries over from row to row.
 */
#include "engine/timer_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/hash_string_set.h"
#include "engine/timer_action.h"
#include "manual_timers.h"
#include "support/alloc_counter.h"

namespace korvane {
namespace {

using test::TAllocationCounter;
using test::TManualTimers;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Callers often pass the result straight to Start, where it dies at the end of the statement, so
// the manager must not hold on to the action.
std::unique_ptr<TTransTimerAction> Action(std::string_view text) {
  auto action = std::make_unique<TTransTimerAction>(false);
  action->LoadFromString(text);
  return action;
}

TEST(HashStringSet, IgnoresCaseAndNeverReusesIds) {
  THashStringSet names;
  // With false an unknown name yields 0 and is not added.
  EXPECT_EQ(names.Lookup("Blink", false), 0);
  const int32_t blink = names.Lookup("Blink", true);
  EXPECT_GT(blink, 0);
  EXPECT_EQ(names.Lookup("BLINK", false), blink);
  EXPECT_EQ(names.Lookup("blink", true), blink);
  // The set does not trim: a trailing blank makes a different name here, although an action's
  // SetName removes it.
  EXPECT_NE(names.Lookup("blink ", true), blink);

  // The counter is shared by every set: another set gives the same name a new id.
  THashStringSet other;
  EXPECT_GT(other.Lookup("blink", true), blink);
}

TEST(HashStringSet, LookingUpAKnownNameAllocatesNothing) {
  THashStringSet names;
  // Adding the name may allocate, so it happens before counting starts. The lookup in capitals
  // then shows that ignoring case needs no temporary string.
  names.Lookup("a rather long timer name beyond any small-string buffer", true);
  TAllocationCounter allocations;
  names.Lookup("A RATHER LONG TIMER NAME BEYOND ANY SMALL-STRING BUFFER", false);
  EXPECT_EQ(allocations.Count(), 0u);
}

class TimerManager : public ::testing::Test {
 protected:
  void Start(const TTransTimerAction& action) {
    timers.Manager().StartTimer(action, locals, globals);
  }

  TManualTimers timers;
  TLocals locals{};
  TGlobals globals;
};

TEST_F(TimerManager, FiresAfterTheInitialDelayThenEveryInterval) {
  struct TCase {
    const char* text;
    uint32_t run;
    std::vector<uint32_t> times;
    bool runningAfter;
  };
  // A count of 3 with 100 and 500 fires at 100, 600 and 1100 and ends. Counts of 0 and below run
  // on, so the third row stops at 1600 just because the next firing, 2100, lies beyond the 2000 ms
  // run. With a delay of -50 the due times -50 and -40 are both past, yet each tick fires once,
  // giving 2 and 4.
  const TCase cases[] = {
      {"Tim0TimS0005blink3:100:500", 2000, {100, 600, 1100}, false},
      {"Tim0TimS0005blink1:100:500", 2000, {100}, false},
      {"Tim0TimS0005blink0:100:500", 2000, {100, 600, 1100, 1600}, true},
      {"Tim0TimS0005blink-3:20:30", 100, {20, 50, 80}, true},
      {"Tim0TimS0005blink2:-50:10", 20, {2, 4}, false},  // due long ago: fires on each tick
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    TManualTimers own;
    auto action = Action(c.text);
    own.Manager().StartTimer(*action, locals, globals);
    EXPECT_TRUE(own.Clock().Running());
    own.Run(c.run);
    EXPECT_EQ(own.Times(action->NameId()), c.times);
    EXPECT_EQ(own.Clock().Running(), c.runningAfter);
    // Cleanup returns how many timers are left.
    EXPECT_EQ(own.Manager().Cleanup(), c.runningAfter ? 1 : 0);
  }
}

// The platform timer is asked to call again when the next timer is due, and no sooner: no
// wake-ups on a grid. Overdue timers (catching up, or of no interval) go at the catch-up pace.
TEST_F(TimerManager, AsksToBeCalledWhenTheNextTimerIsDue) {
  TManualMMTimer& clock = timers.Clock();
  const uint32_t start = clock.NowMs();
  // Moves the clock to a time counted from the start, ticks once and returns the next requested
  // call on the same scale.
  const auto tickAt = [&](uint32_t ms) {
    clock.SetNow(start + ms);
    EXPECT_TRUE(clock.Tick());
    return clock.NextCall() - start;
  };
  auto blink = Action("Tim0TimS0005blink3:100:500");
  Start(*blink);
  EXPECT_EQ(clock.NextCall() - start, 0u) << "called at once when started";
  // Nothing is due at 0; the tick just works out that the first firing is at 100.
  EXPECT_EQ(tickAt(0), 100u);
  EXPECT_EQ(tickAt(100), 600u);
  EXPECT_THAT(timers.Times(blink->NameId()), ElementsAre(100));

  clock.SetNow(start + 150);
  auto soon = Action("Tim0TimS0004soon1:20:0");
  Start(*soon);
  EXPECT_EQ(clock.NextCall() - start, 150u) << "a new timer wakes the platform timer";
  EXPECT_EQ(tickAt(150), 170u);
  // The one-shot timer is finished after 170, so the next call goes back to 600 for blink.
  EXPECT_EQ(tickAt(170), 600u);

  auto late = Action("Tim0TimS0004late3:-50:10");
  Start(*late);
  // Started at 170 with a delay of -50, so it was due at 120. This tick fires that, and the next
  // due time, 130, is already past.
  EXPECT_EQ(tickAt(171), 171u + TTTManager::kCatchUpPeriodMs) << "catching up";
  auto every = Action("Tim0TimS0005every2:229:0");
  // Started at 171, so it is due at 171+229 = 400.
  Start(*every);
  EXPECT_EQ(tickAt(400), 400u + TTTManager::kCatchUpPeriodMs) << "no interval";
  EXPECT_THAT(timers.Times(soon->NameId()), ElementsAre(170));
  // The tick at 400 fires late just once although 130 and 140 have both passed; its third firing
  // is still owed.
  EXPECT_THAT(timers.Times(late->NameId()), ElementsAre(171, 400));
  EXPECT_THAT(timers.Times(every->NameId()), ElementsAre(400));
}

// A literal 0 means a timer without end, but a 0 that comes from a variable means no timer. The
// platform timer is not even started in that case.
TEST_F(TimerManager, VariableCountOfZeroOrLessStartsNothing) {
  auto action = Action("Tim0TimS0005blinkpp:10:10");
  for (int32_t count : {0, -2}) {
    // Slot 1 is where the operand pp is read from.
    locals[1] = count;
    Start(*action);
    EXPECT_EQ(timers.Manager().Cleanup(), 0);
    EXPECT_EQ(timers.Clock().StartCount(), 0);
  }
  locals[1] = 2;
  Start(*action);
  timers.Run(100);
  EXPECT_THAT(timers.Times(action->NameId()), ElementsAre(10, 20));
}

TEST_F(TimerManager, OperandsAreResolvedWhenStarted) {
  auto action = Action("Tim0TimS0005blinkpp:ga:g9");
  locals[1] = 2;
  SetVariable(VariableIndex("ga"), 30, locals, globals);
  SetVariable(VariableIndex("g9"), 6, locals, globals);
  Start(*action);
  // Changed after the start and without effect: with the new interval of 50 the second firing
  // would come at 80 and not at 36.
  locals[1] = 9;
  SetVariable(VariableIndex("g9"), 50, locals, globals);
  timers.Run(100);
  EXPECT_THAT(timers.Times(action->NameId()), ElementsAre(30, 36));
}

// The restart at 300 drops the firing due at 600 and the old count, and fires at 300+50 and 20 ms
// after that. The name is matched without regard to case, so one timer remains and not two.
TEST_F(TimerManager, StartingARunningNameRestartsIt) {
  auto first = Action("Tim0TimS0005blink3:100:500");
  Start(*first);
  timers.Run(300);
  Start(*Action("Tim0TimS0005BLINK2:50:20"));
  EXPECT_EQ(timers.Manager().Cleanup(), 1);
  timers.Run(1000);
  EXPECT_THAT(timers.Times(first->NameId()), ElementsAre(100, 350, 370));

  // A restart that computes a count of 0 ends the timer.
  Start(*Action("Tim0TimS0005blink0:10:10"));
  locals[1] = 0;
  Start(*Action("Tim0TimS0005blinkpp:10:10"));
  EXPECT_EQ(timers.Manager().Cleanup(), 0);
}

// Kill returns whether a timer was running under that name, so the second call and the unknown
// name give false. The platform timer keeps going for the other timer and stops with the last one.
TEST_F(TimerManager, KillRemovesTheTimerAtOnce) {
  auto blink = Action("Tim0TimS0005blink0:10:10");
  auto other = Action("Tim0TimS0005other0:16:16");
  Start(*blink);
  Start(*other);
  timers.Run(20);
  EXPECT_TRUE(timers.Manager().Kill("BLINK"));
  EXPECT_FALSE(timers.Manager().Kill("blink"));
  EXPECT_FALSE(timers.Manager().Kill("never started anywhere"));
  timers.Run(30);
  EXPECT_THAT(timers.Times(blink->NameId()), ElementsAre(10, 20));
  EXPECT_THAT(timers.Times(other->NameId()), ElementsAre(16, 32, 48));
  EXPECT_TRUE(timers.Clock().Running());

  EXPECT_TRUE(timers.Manager().Kill("other"));
  EXPECT_FALSE(timers.Clock().Running());
}

TEST_F(TimerManager, PauseHoldsEveryTimerUntilResume) {
  auto action = Action("Tim0TimS0005blink0:10:10");
  Start(*action);
  timers.Run(20);
  timers.Manager().Pause();
  EXPECT_TRUE(timers.Manager().Paused());
  EXPECT_FALSE(timers.Clock().Running());
  // A start during a pause is accepted, but must not wake the platform timer.
  Start(*Action("Tim0TimS0005other0:1:1"));
  EXPECT_FALSE(timers.Clock().Running());
  timers.Run(1000);

  timers.Manager().Resume();
  EXPECT_FALSE(timers.Manager().Paused());
  EXPECT_TRUE(timers.Clock().Running());
  timers.Manager().Kill("other");
  timers.Run(20);
  // The periods missed while paused are skipped, not fired in a burst.
  EXPECT_THAT(timers.Times(action->NameId()), ElementsAre(10, 20, 1022, 1030, 1040));
}

TEST_F(TimerManager, StopAllLeavesNoTimerRunning) {
  Start(*Action("Tim0TimS0005blink0:10:10"));
  timers.Manager().StartCallbackTimer(
      " InternalTimer410", 10, [](const std::string&) {}, 0, 10);
  timers.Run(10);
  timers.Manager().StopAll();
  EXPECT_FALSE(timers.Clock().Running());
  EXPECT_EQ(timers.Manager().Cleanup(), 0);
  EXPECT_FALSE(timers.Manager().Kill("blink"));
  // Nothing may fire after StopAll, even when the clock moves on past further due times and the
  // platform timer is poked by hand.
  const size_t fired = timers.Firings.size();
  timers.Clock().Advance(100);
  EXPECT_FALSE(timers.Clock().Tick());
  EXPECT_EQ(timers.Firings.size(), fired);
}

TEST_F(TimerManager, MissedPeriodsAreSkippedByTimersWithoutEnd) {
  auto endless = Action("Tim0TimS0007endless0:10:10");
  auto counted = Action("Tim0TimS0007counted3:10:10");
  Start(*endless);
  Start(*counted);
  timers.Clock().Advance(96);  // a stall of the timer thread
  timers.Clock().Tick();
  timers.Run(10);
  // Fires once for 10 to 90 and keeps its grid.
  EXPECT_THAT(timers.Times(endless->NameId()), ElementsAre(96, 100));
  // A counted timer fires its whole count, the missed firings on the next ticks.
  EXPECT_THAT(timers.Times(counted->NameId()), ElementsAre(96, 98, 100));
}

// Such a timer is due again at the moment it fires. A tick therefore has to fire it once and
// return, or it would loop for good while the clock stands still: one firing at 10 from the run
// and three more from the ticks by hand.
TEST_F(TimerManager, IntervalOfZeroOrLessFiresOnEveryTick) {
  for (const char* text : {"Tim0TimS0005blink0:10:0", "Tim0TimS0005blink0:10:-40"}) {
    SCOPED_TRACE(text);
    TManualTimers own;
    auto action = Action(text);
    own.Manager().StartTimer(*action, locals, globals);
    own.Run(10);
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(own.Clock().Tick());  // the clock stands still, and each tick returns
    own.Run(4);
    EXPECT_THAT(own.Times(action->NameId()), ElementsAre(10, 10, 10, 10, 12, 14));
  }
  auto counted = Action("Tim0TimS0005blink3:10:0");
  Start(*counted);
  timers.Run(20);
  EXPECT_THAT(timers.Times(counted->NameId()), ElementsAre(10, 12, 14));
}

TEST_F(TimerManager, WorksAcrossTheClockWrap) {
  TManualTimers own(0xFFFFFF00u);  // 256 ms before the wrap
  // Clock values run from 0xFFFFFF00 past zero: 250 ms lies just before the wrap at 0xFFFFFFFA,
  // and 260 ms just after it at 4. A plain comparison of the two would get their order wrong.
  auto counted = Action("Tim0TimS0007counted3:200:100");
  auto endless = Action("Tim0TimS0007endless0:250:10");
  own.Manager().StartTimer(*counted, locals, globals);
  own.Manager().StartTimer(*endless, locals, globals);
  own.Run(240);
  EXPECT_THAT(own.Times(counted->NameId()), ElementsAre(200));
  EXPECT_THAT(own.Times(endless->NameId()), IsEmpty());
  own.Run(20);
  own.Clock().Advance(100);  // a stall across the wrap
  own.Run(200);
  // The firing due at 300 falls into the stall from 260 to 360 and comes at 362; the next keeps
  // its own due time of 400.
  EXPECT_THAT(own.Times(counted->NameId()), ElementsAre(200, 362, 400));
  EXPECT_THAT(own.Times(endless->NameId()),
              ElementsAre(250, 260, 362, 370, 380, 390, 400, 410, 420, 430, 440, 450, 460, 470, 480,
                          490, 500, 510, 520, 530, 540, 550, 560));
}

TEST_F(TimerManager, CallbackTimersCallTheirCallbackInsteadOfTheEngine) {
  std::vector<std::string> names;
  auto record = [&](const std::string& name) { names.push_back(name); };
  // The arguments after the name are the initial delay, the callback, the count and the interval.
  // This one fires at 30, 40 and 50, after "twice" has finished.
  timers.Manager().StartCallbackTimer(" InternalTimer410", 30, record, 0, 10);
  timers.Manager().StartCallbackTimer("twice", 5, record, 2, 1);
  timers.Run(50);
  EXPECT_THAT(names, ElementsAre("twice", "twice", " InternalTimer410", " InternalTimer410",
                                 " InternalTimer410"));
  EXPECT_THAT(timers.Firings, IsEmpty());

  // A later start under the same name replaces the callback and the timing.
  names.clear();
  int replaced = 0;
  timers.Manager().StartCallbackTimer(
      " internaltimer410", 4, [&](const std::string&) { ++replaced; }, 0, 4);
  timers.Run(8);
  EXPECT_EQ(replaced, 2);
  EXPECT_THAT(names, IsEmpty());
  EXPECT_TRUE(timers.Manager().Kill(" INTERNALTIMER410"));
  EXPECT_EQ(timers.Manager().Cleanup(), 0);
}

TEST_F(TimerManager, ReportsTheIdOfTheTimersName) {
  int32_t reported = 0;
  TTransTimerManager* sender = nullptr;
  // The engine gets an id and not a name, the same id whichever spelling started the timer.
  timers.Manager().SetOnFire([&](TTransTimerManager& manager, int32_t id) {
    sender = &manager;
    reported = id;
  });
  Start(*Action("Tim0TimS0005Blink1:2:0"));
  timers.Run(2);
  EXPECT_EQ(sender, &timers.Manager());
  EXPECT_EQ(reported, timers.Manager().NameToId("BLINK", false));
  EXPECT_GT(reported, 0);
}

TEST_F(TimerManager, TickAllocatesNothing) {
  Start(*Action("Tim0TimS0001a0:2:2"));
  Start(*Action("Tim0TimS0001b5:2:2"));
  timers.Manager().StartCallbackTimer(
      "c", 2, [](const std::string&) {}, 0, 2);
  // The first tick in the loop comes at 4, after the due time of 2, so the counted run covers a
  // late tick as well.
  timers.Clock().Advance(2);
  TAllocationCounter allocations;
  for (int i = 0; i < 20; ++i) {
    timers.Clock().Advance(2);
    timers.Clock().Tick();
  }
  EXPECT_EQ(allocations.Count(), 0u);
  // The endless timer fires on all 20 ticks and the counted one 5 times; the callback timer does
  // not go through the engine and adds nothing.
  EXPECT_EQ(timers.Firings.size(), 25u);
}

TEST_F(TimerManager, AFailingFiringDoesNotStopTheOthers) {
  auto after = Action("Tim0TimS0005after2:10:10");
  timers.Manager().StartCallbackTimer(
      "throws", 10, [](const std::string&) { throw 1; }, 2, 10);
  Start(*after);
  timers.Run(30);
  EXPECT_THAT(timers.Times(after->NameId()), ElementsAre(10, 20));
  // The throwing timer has used up its count of 2 as well: a failed firing still counts.
  EXPECT_EQ(timers.Manager().Cleanup(), 0);
}

}  // namespace
}  // namespace korvane
