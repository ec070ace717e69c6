/*
 * Parses rule text into blocks, runs them against an event and checks the result, the variables
 * left behind and the log. Rule text goes through Rules() into korvane::Run or ExecuteRule, which
 * read and write event.Locals and the Globals of the context that the event points to. Log lines
 * queue up behind the context and reach the capture when the log thread object delivers them, so
 * Lines() delivers before it returns.
 */
#include "engine/rules_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "base/log_output.h"
#include "engine/rule_parser.h"
#include "engine/translate_params.h"
#include "midi/log_dispatcher.h"
#include "support/alloc_counter.h"
#include "support/test_log_outputs.h"

namespace korvane {
namespace {

class TLogCapture : public TLogOutput {
 public:
  void LogLine(std::string_view line) override { Lines.emplace_back(line); }
  std::vector<std::string> Lines;
};

TTransStepMath Rules(const std::vector<std::string>& lines) {
  TTransStepMath block;
  std::vector<std::string> errors;
  // The streamed message is evaluated only on failure, so errors.front() is not touched after a
  // successful parse, when the list may be empty.
  EXPECT_TRUE(ParseRules(block, lines, &errors)) << errors.front();
  return block;
}

// Returns the entry by value, because the block it comes from is a temporary that dies with this
// statement.
TTransStepMathEntry Rule(const std::string& line) {
  return Rules({line}).Get(0);
}

class RulesRun : public ::testing::Test {
 protected:
  RulesRun() {
    event.Context = &context;
    context.SetLogOutput(&log);
  }

  // One index covers both kinds of variable: globals follow the locals, so a global's own slot is
  // its index minus kLocalCount.
  int32_t Get(const char* name) const {
    return GetVariable(VariableIndex(name), event.Locals, context.Globals);
  }
  void Set(const char* name, int32_t value) {
    SetVariable(VariableIndex(name), value, event.Locals, context.Globals);
  }
  // The lines logged so far.
  std::vector<std::string>& Lines() {
    logThread.Deliver();
    return log.Lines;
  }
  size_t Logged(std::string_view line) {
    return static_cast<size_t>(std::count(Lines().begin(), Lines().end(), line));
  }

  // The context points to the log, and logThread and event refer to the context. Members are
  // destroyed in reverse order, so this order keeps each target alive longer than its users.
  TLogCapture log;
  TGlobalTranslateParams context;
  test::TLogMainThread logThread{context};
  TTransEventRec event;
};

struct TRunCase {
  std::vector<std::string> Lines;
  int32_t PpBefore;
  TRulesResult Result;
  int32_t PpAfter;
};

// The first row starts at 9, resets pp to 0 and jumps back at 1 to 4, then leaves at 5. A skip
// past the last rule simply ends the block. With both "A" and "a" present the goto lands on the
// later "a", because pp ends at 1 and not 11; the "END" and "X" rows show that a label differing
// only in case is still found.
TEST_F(RulesRun, FollowsJumpsSkipsAndExits) {
  using enum TRulesResult;
  const TRunCase cases[] = {
      {{"pp=0", "label \"loop\"", "pp=pp+1", "if pp<5 then goto \"loop\""}, 9, kExecuteOutgoing, 5},
      {{"exit rules, skip Outgoing Action", "pp=1"}, 0, kSkipOutgoing, 0},
      {{"exit rules, execute Outgoing Action", "exit rules, skip Outgoing Action"},
       0,
       kExecuteOutgoing,
       0},
      {{"if pp==0 then skip next rule", "exit rules, skip Outgoing Action"},
       0,
       kExecuteOutgoing,
       0},
      {{"if pp==0 then skip next rule", "exit rules, skip Outgoing Action"}, 1, kSkipOutgoing, 1},
      {{"skip next 2 rules", "pp=5", "pp=6", "pp=7"}, 0, kExecuteOutgoing, 7},
      {{"pp=1", "skip next 2 rules", "pp=5"}, 0, kExecuteOutgoing, 1},
      {{"goto \"nowhere\"", "pp=1", "exit rules, skip Outgoing Action"}, 0, kExecuteOutgoing, 0},
      {{"goto \"a\"", "label \"A\"", "pp=pp+10", "label \"a\"", "pp=pp+1"}, 0, kExecuteOutgoing, 1},
      {{"goto \"end\"", "pp=1", "label \"END\""}, 0, kExecuteOutgoing, 0},
      {{"label \"x\"", "if pp<3 then pp=pp+1", "if pp<3 then goto \"X\""}, 0, kExecuteOutgoing, 3},
  };
  for (const TRunCase& c : cases) {
    event.Locals = {};
    Set("pp", c.PpBefore);
    // Qualified because testing::Test has a member named Run, which an unqualified call would find
    // first.
    EXPECT_EQ(korvane::Run(Rules(c.Lines), event), c.Result) << c.Lines.front();
    EXPECT_EQ(Get("pp"), c.PpAfter) << c.Lines.front();
  }
}

// A satisfied condition is logged before its assignment, here 2*3 = 6. The label, the unmet pp==0
// condition and the skipped pp=0 leave no line.
TEST_F(RulesRun, LogsConditionsAssignmentsAndStatementsThatTookEffect) {
  Set("pp", 2);
  EXPECT_EQ(korvane::Run(Rules({"label \"a\"", "if pp==2 then pp=pp*3", "if pp==0 then pp=1",
                                "skip next rule", "pp=0", "exit rules, skip Outgoing Action"}),
                         event),
            TRulesResult::kSkipOutgoing);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"condition satisfied: if pp==2 then pp=pp*3",
                                      "assignment: (if pp==2 then pp=pp*3) = 6", "skip next rule",
                                      "exit rules, skip Outgoing Action"}));
}

TEST_F(RulesRun, EndlessLoopStopsAfterTheLastAllowedJump) {
  EXPECT_EQ(korvane::Run(Rules({"label \"x\"", "pp=pp+1", "goto \"x\""}), event),
            TRulesResult::kExecuteOutgoing);
  EXPECT_EQ(Get("pp"), 100001) << "100000 jumps back, then the goto is refused";
  // The first jumps fill the log while the main thread is busy; the rest of the flood, the
  // message about the loop included, is dropped, and the log says so once it has drained.
  const std::vector<std::string> lines = Lines();
  // Every slot holds one line, and the extra one is the notice about dropped lines.
  ASSERT_EQ(lines.size(), static_cast<size_t>(TLogDispatcher::kSlotCount) + 1);
  EXPECT_GT(Logged("Goto \"x\""), 0u);
  EXPECT_TRUE(lines.back().ends_with(" log lines dropped")) << lines.back();
}

// Reaching 100000 takes 99999 jumps, just under the limit of 100000. Two runs need 199998, so a
// budget carried over from the first run would stop the second one early.
TEST_F(RulesRun, EachRunHasItsOwnJumpBudget) {
  const TTransStepMath block = Rules({"label \"x\"", "gz=gz+1", "if gz<100000 then goto \"x\""});
  korvane::Run(block, event);
  EXPECT_EQ(Get("gz"), 100000);
  // Variables survive a run. Without this reset the second run would count to 100001 and not jump
  // at all.
  Set("gz", 0);
  korvane::Run(block, event);
  EXPECT_EQ(Get("gz"), 100000);
}

TEST_F(RulesRun, MissingLabelIsLoggedAndEndsTheRules) {
  EXPECT_EQ(korvane::Run(Rules({"goto \"nowhere\"", "pp=1"}), event),
            TRulesResult::kExecuteOutgoing);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"Error: Cannot find jump destination: \"nowhere\""}));
}

struct TArithmeticCase {
  const char* Line;
  int32_t Qq;
  int32_t Pp;  // expected unless aborted
  bool Aborts;
};

// Results wrap at 32 bits: INT_MAX+1 gives INT_MIN, and 65536*65536 is 2^32, which leaves 0.
// Quotients round toward zero, so -7/2 is -3. Division by zero and INT_MIN/-1, whose result 2^31
// does not fit, abort the event.
TEST_F(RulesRun, ComputesIn32BitsAndAbortsOnImpossibleQuotients) {
  const TArithmeticCase cases[] = {
      {"pp=qq+1", INT_MAX, INT_MIN, false},
      {"pp=qq-1", INT_MIN, INT_MAX, false},
      {"pp=qq*2", 0x40000000, INT_MIN, false},
      {"pp=qq*-1", INT_MIN, INT_MIN, false},
      {"pp=qq*qq", 65536, 0, false},
      {"pp=qq/2", -7, -3, false},
      {"pp=qq/-2", 7, -3, false},
      {"pp=qq/-1", INT_MAX, -INT_MAX, false},
      {"pp=qq|0xF0", 0x0F, 0xFF, false},
      {"pp=qq&15", 0x1234, 4, false},
      {"pp=qq^-1", 0, -1, false},
      {"pp=qq", -5, -5, false},
      {"pp=qq/0", 5, 0, true},
      {"pp=qq/rr", 5, 0, true},
      {"pp=qq/-1", INT_MIN, 0, true},
  };
  for (const TArithmeticCase& c : cases) {
    // Zeroes rr for the qq/rr row and clears the ww marker that a previous row has set.
    event.Locals = {};
    Set("qq", c.Qq);
    // Lines() delivers what is pending before the clear, so an earlier row's lines cannot turn up
    // in this row's check.
    Lines().clear();
    TRulesResult result = korvane::Run(Rules({c.Line, "pp=pp+0", "ww=1"}), event);
    if (c.Aborts) {
      EXPECT_EQ(result, TRulesResult::kAbortEvent) << c.Line;
      EXPECT_EQ(Get("ww"), 0) << c.Line << ": no rule runs after the error";
      EXPECT_TRUE(Lines().empty()) << c.Line;
    } else {
      EXPECT_EQ(result, TRulesResult::kExecuteOutgoing) << c.Line;
      EXPECT_EQ(Get("pp"), c.Pp) << c.Line;
    }
  }
}

// With qq=-1 and rr=1 an unsigned comparison would see 0xFFFFFFFF against 1 and reverse the
// ordering rows.
TEST_F(RulesRun, ConditionsCompareSigned) {
  const std::pair<const char*, bool> cases[] = {
      {"if qq<=rr then pp=1", true}, {"if rr<=qq then pp=1", false},
      {"if qq==qq then pp=1", true}, {"if qq==rr then pp=1", false},
      {"if qq!=rr then pp=1", true}, {"if qq!=qq then pp=1", false},
      {"if rr>=qq then pp=1", true}, {"if qq>=rr then pp=1", false},
      {"if qq<rr then pp=1", true},  {"if qq<qq then pp=1", false},
      {"if rr>qq then pp=1", true},  {"if qq>rr then pp=1", false},
  };
  Set("qq", -1);
  Set("rr", 1);
  for (const auto& [line, satisfied] : cases) {
    Set("pp", 0);
    EXPECT_EQ(ExecuteRule(Rule(line), event),
              satisfied ? TRuleOutcome::kSatisfied : TRuleOutcome::kNotSatisfied)
        << line;
    EXPECT_EQ(Get("pp"), satisfied ? 1 : 0) << line;
  }
  EXPECT_EQ(ExecuteRule(Rule("pp=qq/0"), event), TRuleOutcome::kAbortEvent);
}

TEST_F(RulesRun, GlobalsOutliveTheRunAndLocalsAreTheEvents) {
  const TTransStepMath block = Rules({"ga=ga+1", "pp=ga"});
  korvane::Run(block, event);
  korvane::Run(block, event);
  EXPECT_EQ(context.Globals.Get(VariableIndex("ga") - kLocalCount), 2);
  EXPECT_EQ(Get("pp"), 2);
}

// Each run without a context begins with ga at 0, so qq is 5 after the second run too, not 10. The
// missing label is not logged, as there is no context to log through.
TEST_F(RulesRun, WithoutContextGlobalsStartAtZeroAndAreDiscarded) {
  event.Context = nullptr;
  const TTransStepMath block = Rules({"pp=ga", "ga=ga+5", "qq=ga", "goto \"nowhere\""});
  EXPECT_EQ(korvane::Run(block, event), TRulesResult::kExecuteOutgoing);
  EXPECT_EQ(korvane::Run(block, event), TRulesResult::kExecuteOutgoing);
  EXPECT_EQ(Get("pp"), 0);
  EXPECT_EQ(Get("qq"), 5);
  EXPECT_EQ(context.Globals.Get(VariableIndex("ga") - kLocalCount), 0);
  EXPECT_TRUE(Lines().empty());
}

// Parsing happens before the counter exists, so its allocations do not count. The long label in
// two spellings would expose a lookup that makes a lower-case copy, and the endless block covers
// the path where a jump is refused.
TEST_F(RulesRun, AllocatesNothingWhileLoggingIsOff) {
  const TTransStepMath block = Rules({
      "pp=0",
      "label \"a label name far longer than any small string buffer\"",
      "pp=pp+1",
      "if pp<50 then goto \"A LABEL NAME FAR LONGER THAN ANY SMALL STRING BUFFER\"",
      "if pp==50 then skip next rule",
      "pp=0",
      "ga=pp*3",
      "goto \"missing label that is also long enough to need the heap\"",
  });
  const TTransStepMath endless = Rules({"label \"x\"", "goto \"x\""});
  context.SetLogOutput(nullptr);
  {
    test::TAllocationCounter allocations;
    EXPECT_EQ(korvane::Run(block, event), TRulesResult::kExecuteOutgoing);
    EXPECT_EQ(korvane::Run(endless, event), TRulesResult::kExecuteOutgoing);
    event.Context = nullptr;
    EXPECT_EQ(korvane::Run(block, event), TRulesResult::kExecuteOutgoing);
    EXPECT_EQ(allocations.Count(), 0u);
  }
  // The last rule before ga would set pp back to 0, so 50 also proves that the skip worked.
  EXPECT_EQ(Get("pp"), 50);
  EXPECT_TRUE(Lines().empty());
}

}  // namespace
}  // namespace korvane
