/*
 * Checks timer actions from text to effect. LoadFromString fills an action with mode, name and
 * operands, SaveToString and GetDescription turn it back into text, and ExecuteOutgoing starts or
 * kills timers through the manager on a manual clock. MatchIncoming compares the id in an event
 * with the id of the action's name, and those ids come from one name set that ignores case. Name
 * hooks hear when an action gets a new id.
 */
#include "engine/timer_action.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "engine/action_registry.h"
#include "engine/event_records.h"
#include "engine/timer_manager.h"
#include "engine/translate_params.h"
#include "manual_timers.h"
#include "support/alloc_counter.h"
#include "support/test_log_outputs.h"

namespace korvane {
namespace {

using test::TAllocationCounter;
using test::TLastLineLog;
using test::TManualTimers;
using test::TRecordingLog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string ReadError(std::string_view text) {
  TTransTimerAction action(false);
  try {
    action.LoadFromString(text);
  } catch (const EReadError& e) {
    return e.what();
  }
  // Not a possible error text, so damaged text that is accepted by mistake shows up as a mismatch.
  return "(read)";
}

TEST(TimerActionText, ReadsWritesAndDescribes) {
  struct TCase {
    std::string text;
    // Characters consumed, not the length of the text: for "Tim0TimK0005blinkXYZ" it is 4+4+4+5 =
    // 17, and XYZ is left over.
    size_t used;
    int mode;
    std::string name;
    std::string saved;
    std::string description;
  };
  // The three operands are count, initial delay and interval. A count of 1 describes a one-shot
  // timer, and 0 or less a periodic one. $10 and 0x20 are hexadecimal and are saved as 16 and 32.
  // Blanks around a name count as consumed but are trimmed, so " blink" with a tab is read with
  // length 7 and saved with length 5. In the older form 000300640064 splits into 3, 100 and 100.
  const TCase cases[] = {
      {"Tim0TimS0005blink3:100:500", 26, 0, "blink", "Tim0TimS0005blink3:100:500",
       "Timer 3 times \"blink\": 500 ms (initial delay: 100 ms)"},
      {"Tim0TimS0005blink1:100:500", 26, 0, "blink", "Tim0TimS0005blink1:100:500",
       "One-shot timer \"blink\": 100 ms delay"},
      {"Tim0TimS0005blink0:100:500", 26, 0, "blink", "Tim0TimS0005blink0:100:500",
       "Periodic timer \"blink\": 500 ms (initial delay: 100 ms)"},
      {"Tim0TimS0005blink-4:100:500", 27, 0, "blink", "Tim0TimS0005blink-4:100:500",
       "Periodic timer \"blink\": 500 ms (initial delay: 100 ms)"},
      {"Tim0TimS0005blinkpp:ga:g9", 25, 0, "blink", "Tim0TimS0005blinkpp:ga:g9",
       "Timer pp times \"blink\": g9 ms (initial delay: ga ms)"},
      {"Tim0TimS0005blink$10:0x20:7xyz", 27, 0, "blink", "Tim0TimS0005blink16:32:7",
       "Timer 16 times \"blink\": 7 ms (initial delay: 32 ms)"},
      {"Tim0TimK0005blinkXYZ", 17, 1, "blink", "Tim0TimK0005blink", "Kill timer \"blink\""},
      {"Tim0TimT0005BLINK", 17, 2, "BLINK", "Tim0TimT0005BLINK", "On timer \"BLINK\""},
      {"Tim0TimT0007 blink\t", 19, 2, "blink", "Tim0TimT0005blink", "On timer \"blink\""},
      {"Tim0TimT0000", 12, 2, "", "Tim0TimT0000", "On timer \"\""},
      // The older form: count and both delays as four hex digits; a bad group reads -1.
      {"Tim00005blink000300640064", 25, 0, "blink", "Tim0TimS0005blink3:100:100",
       "Timer 3 times \"blink\": 100 ms (initial delay: 100 ms)"},
      {"Tim00005blinkZZZZ0064000Axyz", 25, 0, "blink", "Tim0TimS0005blink-1:100:10",
       "Periodic timer \"blink\": 10 ms (initial delay: 100 ms)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    TTransTimerAction action(false);
    EXPECT_EQ(action.LoadFromString(c.text), c.used);
    EXPECT_EQ(action.Mode, c.mode);
    EXPECT_EQ(action.Name(), c.name);
    EXPECT_EQ(action.SaveToString(), c.saved);
    EXPECT_EQ(action.GetDescription(), c.description);
  }
}

TEST(TimerActionText, RejectsDamagedText) {
  const std::string corrupt = "Corrupt timer configuration.";
  const std::string wrongString = "Wrong string format";
  struct TCase {
    const char* text;
    // Refers to the two strings above, which have to outlive the table.
    const std::string& message;
  };
  // A name length that is not a number, or is larger than the rest of the text, gives the second
  // message: 0009 asks for nine characters where "blink" has five. Missing tags, separators or
  // operands give the first, as with 00030064006, which is one digit short of three groups.
  const TCase cases[] = {
      {"Tim0", corrupt},
      {"Tim0TimK", corrupt},
      {"tim0TimK0005blink", corrupt},
      {"MID1TimK0005blink", corrupt},
      {"Tim0TimS0005blink3:100", corrupt},
      {"Tim0TimS0005blink3:100:", corrupt},
      {"Tim0TimS0005blink:100:500", corrupt},
      {"Tim0TimS0005blink3;100:500", corrupt},
      {"Tim0TimS0005blink3:x:500", corrupt},
      {"Tim00005blink00030064006", corrupt},
      {"Tim0TimK00zzblink", wrongString},
      {"Tim0TimT0009blink", wrongString},
      {"Tim0TimS0019blink1:1:1", wrongString},
      {"Tim0TimX0005blink", wrongString},  // read as the older form
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadError(c.text), c.message);
  }
}

// The damaged texts break at different points: in the length, after the new name, and inside the
// older form's numbers. A reader that stored fields as it went would leave "other" behind, so
// nothing may be changed until the whole text has been read.
TEST(TimerActionText, AFailedReadKeepsTheAction) {
  TTransTimerAction action(false);
  action.LoadFromString("Tim0TimS0005blink3:100:500");
  for (const char* damaged : {"Tim0TimK00zz", "Tim0TimS0005other3:100", "Tim00005other0001"}) {
    EXPECT_THROW(action.LoadFromString(damaged), EReadError);
    EXPECT_EQ(action.SaveToString(), "Tim0TimS0005blink3:100:500");
  }
}

TEST(TimerAction, IsRegisteredUnderItsTag) {
  // The tag has to be registered before CreateAction can find the class.
  RegisterEngineActions();
  std::unique_ptr<TTransAction> action = CreateAction("Tim0TimT0005blink", true);
  ASSERT_NE(dynamic_cast<TTransTimerAction*>(action.get()), nullptr);
  EXPECT_TRUE(action->IsIncoming);
  EXPECT_EQ(action->GetKind(), kKindTimer);
  EXPECT_EQ(action->GetThreadLevel(), 1);
  EXPECT_EQ(action->GetDirections(), kDirectionIncoming | kDirectionOutgoing);
}

// SetName trims the blanks and keeps the spelling, while the id depends on the name without regard
// to case. The final lookup passes false and still finds the id, so SetName has already entered
// the name in the shared set.
TEST(TimerAction, NamesShareIdsIgnoringCase) {
  TTransTimerAction lower(false);
  TTransTimerAction upper(true);
  TTransTimerAction other(false);
  lower.SetName("  flash ");
  upper.SetName("FLASH");
  other.SetName("flash2");
  EXPECT_EQ(lower.Name(), "flash");
  EXPECT_GT(lower.NameId(), 0);
  EXPECT_EQ(upper.NameId(), lower.NameId());
  EXPECT_NE(other.NameId(), lower.NameId());
  EXPECT_EQ(TimerNameSet().Lookup("Flash", false), lower.NameId());
}

TEST(TimerAction, CopiesKeepEveryField) {
  TTransTimerAction source(true);
  source.LoadFromString("Tim0TimS0005blinkpp:ga:7");
  std::unique_ptr<TTransAction> clone = source.Clone();
  EXPECT_TRUE(clone->IsIncoming);
  EXPECT_EQ(clone->SaveToString(), source.SaveToString());
  EXPECT_EQ(static_cast<TTransTimerAction&>(*clone).NameId(), source.NameId());

  TTransTimerAction assigned(false);
  // Starts with another mode and name, so that Assign has to replace them and not just fill in
  // blanks.
  assigned.LoadFromString("Tim0TimK0005other");
  assigned.Assign(source);
  EXPECT_EQ(assigned.SaveToString(), source.SaveToString());
  EXPECT_EQ(assigned.NameId(), source.NameId());

  assigned.Clear();
  // A cleared action falls back to the start mode, with a name of length 0000 and three zero
  // operands.
  EXPECT_EQ(assigned.SaveToString(), "Tim0TimS00000:0:0");
}

class TimerNameHook : public ::testing::Test {
 protected:
  struct TCall {
    const TTransTimerAction* Action;
    std::string Name;
    int32_t Id;
  };
  TimerNameHook() {
    handle_ = AddTimerNameHook(
        [this](const TTransTimerAction& action, const std::string& name, int32_t id) {
          Calls.push_back({&action, name, id});
        });
  }
  // The hook captures this fixture, so it must be gone before the fixture is; a later name change
  // would otherwise call into a dead object.
  ~TimerNameHook() override { RemoveTimerNameHook(handle_); }

  std::vector<TCall> Calls;

 private:
  int handle_ = -1;
};

TEST_F(TimerNameHook, HearsEveryNewIdOfAnAction) {
  TTransTimerAction action(false);
  // Drops calls that came from constructing the action, so the counts below start from zero.
  Calls.clear();
  action.LoadFromString("Tim0TimT0006hooked");
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].Action, &action);
  EXPECT_EQ(Calls[0].Name, "hooked");
  EXPECT_EQ(Calls[0].Id, action.NameId());

  action.SetName("HOOKED ");  // the same id: nothing new
  // Changes the mode and the spelling, but the id stays the same, so the hook is silent.
  action.LoadFromString("Tim0TimS0006Hooked1:1:1");
  EXPECT_EQ(Calls.size(), 1u);
  action.SetName("hooked too");
  ASSERT_EQ(Calls.size(), 2u);
  EXPECT_EQ(Calls[1].Name, "hooked too");
}

// Timer actions run through a manager on a manual clock.
class TimerActionRun : public ::testing::Test {
 protected:
  TimerActionRun() {
    // The indexes 0 and 1 become the "OUT 0.1" prefix in the log.
    record.Context = &context;
    record.PresetIndex = 0;
    record.EntryIndex = 1;
    record.Locals = &locals;
  }

  // The action is destroyed on return, so a started timer has to hold its own copy of what it
  // needs.
  bool Execute(std::string_view text) {
    TTransTimerAction action(false);
    action.LoadFromString(text);
    return action.ExecuteOutgoing(record);
  }

  TManualTimers timers;
  TGlobalTranslateParams context;
  test::TLogMainThread logThread{context};
  TLocals locals{};
  TTransExecRec record;
};

// The first timer fires at 10 and 10+20 = 30. The second starts at 100, fires at 110 and is killed
// before 130. Starting and killing both return true and are logged in order.
TEST_F(TimerActionRun, StartsAndKillsTimersAndLogsIt) {
  TRecordingLog log;
  context.SetLogOutput(&log);
  EXPECT_TRUE(Execute("Tim0TimS0005blink2:10:20"));
  timers.Run(100);
  const int32_t blink = timers.Manager().NameToId("blink", false);
  EXPECT_THAT(timers.Times(blink), ElementsAre(10, 30));

  EXPECT_TRUE(Execute("Tim0TimS0005blink0:10:20"));
  timers.Run(10);
  EXPECT_TRUE(Execute("Tim0TimK0005BLINK"));
  EXPECT_TRUE(Execute("Tim0TimK0005BLINK"));  // done even when nothing runs
  timers.Run(100);
  EXPECT_THAT(timers.Times(blink), ElementsAre(10, 30, 110));

  // A trigger has nothing to do as an outgoing action: it returns false and adds no log line.
  EXPECT_FALSE(Execute("Tim0TimT0005blink"));
  logThread.Deliver();
  EXPECT_THAT(log.Lines,
              ElementsAre("OUT 0.1: Timer 2 times \"blink\": 20 ms (initial delay: 10 ms)",
                          "OUT 0.1: Periodic timer \"blink\": 20 ms (initial delay: 10 ms)",
                          "OUT 0.1: Kill timer \"BLINK\"", "OUT 0.1: Kill timer \"BLINK\""));
  // The log is local and the context belongs to the fixture, so the context must let go of it
  // before it is destroyed.
  context.SetLogOutput(nullptr);
}

// Count 3 from ga, delay 40 from pp and interval 6 give 40, 46 and 52.
TEST_F(TimerActionRun, ResolvesVariablesOnlyWithAContext) {
  SetVariable(VariableIndex("ga"), 3, locals, context.Globals);
  SetVariable(VariableIndex("pp"), 40, locals, context.Globals);
  EXPECT_TRUE(Execute("Tim0TimS0005countga:pp:6"));
  timers.Run(100);
  const int32_t count = timers.Manager().NameToId("count", false);
  EXPECT_THAT(timers.Times(count), ElementsAre(40, 46, 52));

  // Without a context every variable reads 0, and a count of 0 from a variable starts nothing.
  TTransExecRec bare;
  TTransTimerAction action(false);
  action.LoadFromString("Tim0TimS0005countga:pp:5");
  EXPECT_TRUE(action.ExecuteOutgoing(bare));
  EXPECT_EQ(timers.Manager().Cleanup(), 0);
  action.LoadFromString("Tim0TimS0005count1:pp:5");
  EXPECT_TRUE(action.ExecuteOutgoing(bare));
  timers.Run(2);
  // The literal count of 1 does start a timer without a context. Its delay pp reads 0, so it fires
  // on the next tick, at 100+2.
  EXPECT_THAT(timers.Times(count), ElementsAre(40, 46, 52, 102));
}

TEST_F(TimerActionRun, IncomingTimerMatchesFiringsOfItsNameIgnoringCase) {
  TTransTimerAction trigger(true);
  trigger.LoadFromString("Tim0TimT0005BLINK");
  TTransTimerAction stranger(true);
  stranger.LoadFromString("Tim0TimT0005blank");
  TRecordingLog log;
  context.SetLogOutput(&log);

  std::vector<std::string> matched;
  // Stands in for the engine: each firing becomes an event that carries just the timer's id, and
  // both triggers are asked. The event's indexes 2 and 3 become the "IN 2.3" prefix.
  timers.Manager().SetOnFire([&](TTransTimerManager&, int32_t id) {
    TTransEventRec event;
    event.Kind = kKindTimer;
    event.Context = &context;
    event.PresetIndex = 2;
    event.EntryIndex = 3;
    event.TimerId = id;
    if (trigger.MatchIncoming(event)) matched.push_back("trigger");
    if (stranger.MatchIncoming(event)) matched.push_back("stranger");
  });
  EXPECT_TRUE(Execute("Tim0TimS0005blink1:4:0"));
  timers.Run(10);
  EXPECT_THAT(matched, ElementsAre("trigger"));
  logThread.Deliver();
  EXPECT_THAT(log.Lines, ElementsAre("OUT 0.1: One-shot timer \"blink\": 4 ms delay",
                                     "IN 2.3: On timer \"BLINK\""));
  context.SetLogOutput(nullptr);
}

TEST_F(TimerActionRun, MatchingAllocatesNothingEvenWhileLogging) {
  TTransTimerAction trigger(true);
  // The length is hexadecimal: 0016 stands for the 22 characters of the name.
  trigger.LoadFromString("Tim0TimT0016a rather long timer nm");
  TLastLineLog log;
  context.SetLogOutput(&log);
  TTransEventRec event;
  event.Context = &context;
  event.TimerId = trigger.NameId();
  {
    // Covers the match and the queueing of its log line; delivery comes later, outside the counted
    // scope.
    TAllocationCounter allocations;
    EXPECT_TRUE(trigger.MatchIncoming(event));
    EXPECT_EQ(allocations.Count(), 0u);
  }
  logThread.Deliver();
  EXPECT_EQ(log.Last.View(), "IN 0.0: On timer \"a rather long timer nm\"");
  context.SetLogOutput(nullptr);

  // Real ids are above 0, so an event with id 0 matches no named timer.
  event.TimerId = 0;
  EXPECT_FALSE(trigger.MatchIncoming(event));
  EXPECT_THAT(timers.Firings, IsEmpty());
}

}  // namespace
}  // namespace korvane
