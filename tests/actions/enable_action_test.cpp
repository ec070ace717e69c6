/*
 * Tests the action that switches processing on or off, or stands for the opening of a project. The
 * text tests need no engine; the others use a fixture whose event and execution record point at
 * one context, so a test sets a code or a parameter and then looks at the context's state, the
 * recorded switches and the log. Log lines are checked after logThread has delivered them.
 */
#include "actions/enable_action.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "engine/event_records.h"
#include "engine/none_action.h"
#include "engine/translate_params.h"
#include "support/alloc_counter.h"
#include "support/test_log_outputs.h"

namespace korvane {
namespace {

using test::TAllocationCounter;
using test::TLastLineLog;
using test::TRecordingLog;
using ::testing::ElementsAre;

// Gives the message of the read error, or "(read)" when the text was accepted. The action starts
// as kEnable, so a failed read that had already stored another code would show up.
std::string ReadError(std::string_view text) {
  TTransEnableAction action(false, TTransEnableAction::kEnable);
  try {
    action.LoadFromString(text);
  } catch (const EReadError& e) {
    EXPECT_EQ(action.EnableCode, TTransEnableAction::kEnable) << "a failed read changed it";
    return e.what();
  }
  return "(read)";
}

TEST(EnableActionText, ReadsWritesAndDescribes) {
  struct TCase {
    std::string text;
    uint8_t code;
    std::string description;
  };
  const TCase cases[] = {
      {"EnDi00", TTransEnableAction::kDisable, "Disable Processing"},
      {"EnDi01", TTransEnableAction::kEnable, "Enable Processing"},
      {"EnDi02", TTransEnableAction::kProjectOpened, "Project Opened"},
  };
  for (const TCase& c : cases) {
    for (bool incoming : {false, true}) {
      TTransEnableAction action(incoming);
      // The "None" behind the text belongs to whatever follows: four characters of tag and two of
      // code are used, so 6 is returned.
      EXPECT_EQ(action.LoadFromString(c.text + "None"), 6u);
      EXPECT_EQ(action.EnableCode, c.code);
      EXPECT_EQ(action.SaveToString(), c.text);
      EXPECT_EQ(action.GetDescription(), c.description);
      EXPECT_EQ(action.GetShortDescription(), c.description);
    }
  }
}

TEST(EnableActionText, RejectsMalformedText) {
  for (std::string_view text : {"EnDi03", "EnDi", "EnDi0", "endi01", "EnDiXY", "EnDi-1", "EnDiFF"})
    EXPECT_EQ(ReadError(text), "corrupt enable/disable action") << text;
}

TEST(EnableActionText, CloneAndAssignCopyOnlyTheSameKind) {
  TTransEnableAction source(true, TTransEnableAction::kProjectOpened);
  std::unique_ptr<TTransAction> clone = source.Clone();
  EXPECT_TRUE(clone->IsIncoming);
  EXPECT_EQ(clone->SaveToString(), "EnDi02");

  TTransEnableAction target(false);
  target.Assign(source);
  EXPECT_EQ(target.EnableCode, TTransEnableAction::kProjectOpened);
  // An action of another class has no code to give, so the target keeps the one it got before.
  target.Assign(TTransNoneAction(false));
  EXPECT_EQ(target.EnableCode, TTransEnableAction::kProjectOpened);
}

class EnableAction : public ::testing::Test {
 protected:
  EnableAction() {
    // The handler reads the state from the sender, so the list holds the value after the switch,
    // not the one before.
    context.OnEnabledChanged = [this](TGlobalTranslateParams& sender) {
      EXPECT_EQ(&sender, &context);
      switches.push_back(sender.ProcessingEnabled());
    };
    record.Context = &context;
    // The record shares the event's locals, as when an outgoing action runs for the event that
    // triggered it.
    record.Locals = &event.Locals;
    event.Kind = kKindEnable;
    event.Context = &context;
  }

  TRecordingLog log;
  TGlobalTranslateParams context;
  test::TLogMainThread logThread{context};
  std::vector<bool> switches;
  TTransEventRec event;
  TTransExecRec record;
};

TEST_F(EnableAction, MatchesTheSpecialEventOfItsCode) {
  context.SetLogOutput(&log);
  event.PresetIndex = 2;
  event.EntryIndex = 1;
  for (int code = 0; code <= 2; ++code) {
    TTransEnableAction action(true, static_cast<uint8_t>(code));
    // Of the nine pairs of code and parameter, the three equal ones match. A mismatch writes no
    // line, which is why three lines are expected below, marked 2.1 for preset 2 and entry 1.
    for (int param = 0; param <= 2; ++param) {
      event.Param = param;
      EXPECT_EQ(action.MatchIncoming(event), param == code) << code << " " << param;
    }
  }
  logThread.Deliver();
  EXPECT_THAT(log.Lines, ElementsAre("IN 2.1: Disable Processing", "IN 2.1: Enable Processing",
                                     "IN 2.1: Project Opened"));
  context.SetLogOutput(nullptr);
}

TEST_F(EnableAction, SwitchesProcessingAndLogsTheStateItLeaves) {
  context.SetLogOutput(&log);
  record.PresetIndex = 1;
  TTransEnableAction disable(false, TTransEnableAction::kDisable);
  TTransEnableAction enable(false, TTransEnableAction::kEnable);
  TTransEnableAction opened(false, TTransEnableAction::kProjectOpened);

  // Processing starts switched on. The first disable turns it off, the second changes nothing, and
  // kProjectOpened leaves it as it is, both while off and while on. That makes two events for five
  // executions, yet each execution logs the state it ends with.
  EXPECT_TRUE(disable.ExecuteOutgoing(record));
  EXPECT_FALSE(context.ProcessingEnabled());
  EXPECT_TRUE(disable.ExecuteOutgoing(record));
  EXPECT_TRUE(opened.ExecuteOutgoing(record));
  EXPECT_FALSE(context.ProcessingEnabled());
  EXPECT_TRUE(enable.ExecuteOutgoing(record));
  EXPECT_TRUE(context.ProcessingEnabled());
  EXPECT_TRUE(opened.ExecuteOutgoing(record));

  EXPECT_THAT(switches, ElementsAre(false, true)) << "only real changes raise the event";
  logThread.Deliver();
  EXPECT_THAT(log.Lines, ElementsAre("OUT 1.0: disabled processing", "OUT 1.0: disabled processing",
                                     "OUT 1.0: disabled processing", "OUT 1.0: enabled processing",
                                     "OUT 1.0: enabled processing"));
  context.SetLogOutput(nullptr);
}

TEST_F(EnableAction, WithoutContextNothingIsDone) {
  record.Context = nullptr;
  EXPECT_FALSE(TTransEnableAction(false, TTransEnableAction::kDisable).ExecuteOutgoing(record));
  EXPECT_TRUE(context.ProcessingEnabled());
}

TEST_F(EnableAction, MatchingAndExecutingAllocateNothing) {
  TLastLineLog lastLine;
  // The fixture's handler appends to a vector, which could allocate and spoil the count.
  context.OnEnabledChanged = nullptr;
  TTransEnableAction trigger(true, TTransEnableAction::kEnable);
  TTransEnableAction disable(false, TTransEnableAction::kDisable);
  TTransEnableAction enable(false, TTransEnableAction::kEnable);
  event.Param = 1;
  for (bool logging : {false, true}) {
    SCOPED_TRACE(logging ? "logging" : "not logging");
    context.SetLogOutput(logging ? &lastLine : nullptr);
    // The counter starts after the actions are built and the output is set, so it covers matching
    // and executing alone.
    TAllocationCounter counter;
    EXPECT_TRUE(trigger.MatchIncoming(event));
    EXPECT_TRUE(disable.ExecuteOutgoing(record));
    EXPECT_TRUE(enable.ExecuteOutgoing(record));
    EXPECT_EQ(counter.Count(), 0u);
  }
  logThread.Deliver();
  // The round with logging adds one line for the match and two for the executions; the round
  // without adds none.
  EXPECT_EQ(lastLine.Count, 3);
  EXPECT_EQ(lastLine.Last.View(), "OUT 0.0: enabled processing");
  // The output is a local that is destroyed before the fixture's context, so the context must let
  // go of it here.
  context.SetLogOutput(nullptr);
}

}  // namespace
}  // namespace korvane
