/*
 * Checks the action that switches presets, from its stored text through matching to execution. The
 * text tests go through Read or ReadError or work on an action directly. PresetChangeMatch fills
 * one event record per call and asks an incoming action whether it matches. PresetChangeExecution
 * builds a small project behind the context's PresetCommandHandler and looks at which presets end
 * up active. Log lines are queued through the context, so a logging test sets the output first,
 * calls Deliver before it compares the lines, and takes the output away at the end.
 */
#include "actions/preset_change_action.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/text_helpers.h"
#include "engine/event_records.h"
#include "engine/none_action.h"
#include "engine/preset_handler.h"
#include "engine/trans_list.h"
#include "engine/translate_params.h"
#include "support/alloc_counter.h"
#include "support/test_log_outputs.h"

namespace korvane {
namespace {

using test::TAllocationCounter;
using test::TRecordingLog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The count returned by LoadFromString must equal the text length, so leftover characters fail
// here. EXPECT_EQ does not stop the helper, and the caller gets the action either way.
std::unique_ptr<TTransPresetChangeAction> Read(std::string_view text, bool incoming) {
  auto action = std::make_unique<TTransPresetChangeAction>(incoming);
  EXPECT_EQ(action->LoadFromString(text), text.size()) << text;
  return action;
}

std::string ReadError(std::string_view text) {
  // Starts with type 04 and the name Keep, so a read that stored a type or name before checking
  // the whole text would show up in SaveToString.
  TTransPresetChangeAction action(false, TTransPresetChangeAction::kActivateByName, {}, "Keep");
  try {
    action.LoadFromString(text);
  } catch (const EReadError& e) {
    EXPECT_EQ(action.SaveToString(), "Pres040004Keep") << "a failed read changed the action";
    return e.what();
  }
  // Equals none of the expected messages, so a text that is read without an exception fails the
  // comparison in the caller.
  return "(read)";
}

TEST(PresetChangeActionText, ReadsWritesAndDescribes) {
  struct TCase {
    std::string text;
    std::string outgoing;
    std::string incoming;
  };
  // After Pres come two digits for the type. Types 03, 05 and 07 then carry an operand as plain
  // text; the others carry a four-digit count and that many characters, so 0005Drums is a name of
  // five. Types without a name still write the count 0000.
  const TCase cases[] = {
      {"Pres000000", "activate only next preset", "activate only next preset"},
      {"Pres010000", "activate only previous preset", "activate only previous preset"},
      {"Pres020005Drums", "activate only preset \"Drums\"", "activate only preset \"Drums\""},
      {"Pres0312", "activate only preset number 12", "activate only preset number 12"},
      {"Pres040005Drums", "activate preset \"Drums\"", "activate preset \"Drums\""},
      {"Pres05pp", "activate preset number pp", "activate preset number pp"},
      {"Pres060000", "deactivate preset \"\"", "deactivate preset \"\""},
      {"Pres07-3", "deactivate preset number -3", "deactivate preset number -3"},
      {"Pres080000", "activate this preset", "on activation of this preset"},
      {"Pres090000", "deactivate this preset", "on deactivation this preset"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The direction comes from the constructor and is not part of the text. Both directions must
    // therefore save the same string, while the description differs for types 08 and 09.
    for (bool incoming : {false, true}) {
      auto action = Read(c.text, incoming);
      EXPECT_EQ(action->SaveToString(), c.text);
      EXPECT_EQ(action->GetDescription(), incoming ? c.incoming : c.outgoing);
      EXPECT_EQ(action->GetShortDescription(), action->GetDescription());
    }
  }
}

TEST(PresetChangeActionText, ReadsOnlyItsOwnCharacters) {
  TTransPresetChangeAction action(true);
  // Pres, the type 00 and the count 0000 make ten characters; the None behind them stays unread
  // for the caller, who can go on from the returned count.
  EXPECT_EQ(action.LoadFromString("Pres000000None"), 10u);
  EXPECT_EQ(action.LoadFromString("Pres0312XYZ"), 8u);
  // Prefix and type take 6 characters and $1F takes 3, so reading stops before the semicolon at 9.
  // The value is kept, not its spelling, which is why hexadecimal 1F is saved as decimal 31.
  EXPECT_EQ(action.LoadFromString("Pres05$1F;"), 9u);
  EXPECT_EQ(action.SaveToString(), "Pres0531");
}

TEST(PresetChangeActionText, AlwaysActiveNameIsShownInBracketsAndStoredInParentheses) {
  // The count 000F is 15, the length of the name with either kind of bracket. All three spellings
  // end up as one name in memory and one in the text, whatever the letter case.
  for (std::string_view text :
       {"Pres04000F(always active)", "Pres04000F[always active]", "Pres04000F(ALWAYS Active)"}) {
    SCOPED_TRACE(text);
    auto action = Read(text, false);
    EXPECT_EQ(action->PresetName, "[always active]");
    EXPECT_EQ(action->GetDescription(), "activate preset \"[always active]\"");
    EXPECT_EQ(action->SaveToString(), "Pres04000F(always active)");
  }
  // The constructor converts the name as well, so an action built in code equals one read from
  // text.
  TTransPresetChangeAction built(false, TTransPresetChangeAction::kSelectByName, {},
                                 "(always active)");
  EXPECT_EQ(built.PresetName, "[always active]");
  EXPECT_EQ(built.SaveToString(), "Pres02000F(always active)");
}

TEST(PresetChangeActionText, RejectsMalformedText) {
  struct TCase {
    std::string text;
    std::string error;
  };
  // A bad prefix, type or operand gives the first message, a bad counted name the second. Type 10
  // is one past the last type, 09. Pres0000 has a good type but just two of the four count digits,
  // and 0009 asks for nine characters where Drums has five.
  const TCase cases[] = {
      {"Pres0A0000", "corrupt preset change action"},
      {"Pres100000", "corrupt preset change action"},
      {"Pres05x", "corrupt preset change action"},
      {"Pres05PP", "corrupt preset change action"},
      {"Pres05", "corrupt preset change action"},
      {"Pres0", "corrupt preset change action"},
      {"pres000000", "corrupt preset change action"},
      {"PresZZ0000", "corrupt preset change action"},
      {"Pres-10000", "corrupt preset change action"},
      {"Pres0000", "Wrong string format"},
      {"Pres020009Drums", "Wrong string format"},
      {"Pres02ZZZZDrums", "Wrong string format"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ReadError(c.text), c.error) << c.text;
}

TEST(PresetChangeActionText, CloneAndAssignCopyOnlyTheSameKind) {
  // Variable 45 is written as g9. The last execution test sets the same variable as global 45 -
  // 10, that is 35.
  TTransPresetChangeAction source(true, TTransPresetChangeAction::kDeactivateByNumber,
                                  {TOperand::kVariable, 45}, "");
  std::unique_ptr<TTransAction> clone = source.Clone();
  // A clone keeps the direction of its source, unlike Assign below, which leaves the target's own
  // direction alone.
  EXPECT_TRUE(clone->IsIncoming);
  EXPECT_EQ(clone->SaveToString(), "Pres07g9");

  TTransPresetChangeAction target(false);
  target.Assign(source);
  EXPECT_EQ(target.SaveToString(), "Pres07g9");
  EXPECT_FALSE(target.IsIncoming);

  // An action of another class is ignored without an error, so the values from the previous Assign
  // remain.
  target.Assign(TTransNoneAction(false));
  EXPECT_EQ(target.SaveToString(), "Pres07g9");
}

// A preset event as the engine hands it to the entries of the preset at `walked`; "pp" is 3,
// "ga" is 2.
class PresetChangeMatch : public ::testing::Test {
 protected:
  // Slot 1 of the locals is read as pp and global 0 as ga. The event points to the fixture's
  // context, so an action can look up globals and log through it.
  PresetChangeMatch() {
    context.Globals.Set(0, 2);
    event.Kind = kKindPresetChange;
    event.Context = &context;
    event.Locals[1] = 3;
  }

  // The event is shared by the calls of a test. These four fields are overwritten each time, while
  // EntryIndex and Preset keep what the test has set.
  bool Match(std::string_view text, int activated, int changed, std::string_view name, int walked) {
    event.Param = activated;
    event.ChangedPresetIndex = changed;
    event.PresetName = std::string(name);
    event.PresetIndex = walked;
    return Read(text, true)->MatchIncoming(event);
  }

  // Members are destroyed in reverse order, so the log outlives the context that may point to it,
  // and the context outlives logThread, which is built from it.
  TRecordingLog log;
  TGlobalTranslateParams context;
  test::TLogMainThread logThread{context};
  TTransEventRec event;
};

TEST_F(PresetChangeMatch, MatchesByNameNumberOrOwnPresetAndDirection) {
  struct TCase {
    std::string text;
    int activated;
    int changed;
    std::string name;
    int walked;
    bool expected;
  };
  // Names match whole and without regard to case, so Drum does not match Drums. The number types
  // compare with the changed preset, types 08 and 09 compare the changed preset with the walked
  // one, and the activated flag must fit the type. Types 00 to 03 do not match incoming events,
  // even when name or number agree.
  const TCase cases[] = {
      {"Pres040005Drums", 1, 4, "DRUMS", 0, true},
      {"Pres040005Drums", 0, 4, "DRUMS", 0, false},
      {"Pres040005Drums", 1, 4, "Drum", 0, false},
      {"Pres060005Drums", 0, 4, "drums", 0, true},
      {"Pres060005Drums", 1, 4, "drums", 0, false},
      {"Pres04000F[always active]", 1, 0, "(always active)", 1, true},
      {"Pres052", 1, 2, "Bass", 0, true},
      {"Pres052", 1, 3, "Bass", 0, false},
      {"Pres052", 0, 2, "Bass", 0, false},
      {"Pres05pp", 1, 3, "Bass", 0, true},
      {"Pres07ga", 0, 2, "Bass", 0, true},
      {"Pres07ga", 1, 2, "Bass", 0, false},
      // A preset that has left the project has no number.
      {"Pres07-1", 0, -1, "Gone", 0, false},
      {"Pres080000", 1, 2, "Bass", 2, true},
      {"Pres080000", 1, 2, "Bass", 1, false},
      {"Pres080000", 0, 2, "Bass", 2, false},
      {"Pres090000", 0, 2, "Bass", 2, true},
      {"Pres090000", 1, 2, "Bass", 2, false},
      {"Pres090000", 0, -1, "Bass", 0, false},
      {"Pres000000", 1, 0, "Bass", 0, false},
      {"Pres010000", 0, 0, "Bass", 0, false},
      {"Pres020004Bass", 1, 0, "Bass", 0, false},
      {"Pres030", 1, 0, "Bass", 0, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Match(c.text, c.activated, c.changed, c.name, c.walked), c.expected)
        << c.text << " activated " << c.activated << " changed " << c.changed << " walked "
        << c.walked;
  }
}

TEST_F(PresetChangeMatch, LogsTheDescriptionAndOwnPresetName) {
  context.SetLogOutput(&log);
  TLockableTransList preset;
  preset.Name = "Drums";
  // Gives the .1 in the log prefix; the number before it is the walked preset, so walked 2 is
  // logged as IN 2.1.
  event.EntryIndex = 1;
  event.Preset = &preset;
  EXPECT_TRUE(Match("Pres080000", 1, 2, "Drums", 2));
  // The direction is wrong, so there is no match and no line in the expected log.
  EXPECT_FALSE(Match("Pres090000", 1, 2, "Drums", 2));
  // Without a preset the line is still logged, but the name in parentheses is left out.
  event.Preset = nullptr;
  EXPECT_TRUE(Match("Pres090000", 0, 2, "Drums", 2));
  // The logged name is the action's own drums, not the Drums of the event.
  EXPECT_TRUE(Match("Pres040005drums", 1, 2, "Drums", 0));
  EXPECT_TRUE(Match("Pres05pp", 1, 3, "Keys", 0));
  // Lines wait in the queue until this call; log.Lines must not be compared earlier.
  logThread.Deliver();
  EXPECT_THAT(log.Lines, ElementsAre("IN 2.1: on activation of this preset (Drums)",
                                     "IN 2.1: on deactivation this preset",
                                     "IN 0.1: activate preset \"drums\"",
                                     "IN 0.1: activate preset number pp"));
  context.SetLogOutput(nullptr);
}

TEST_F(PresetChangeMatch, MatchingAllocatesNothing) {
  // With 41 characters the name does not fit the usual short-string buffer, so a copy made while
  // matching would show up as an allocation.
  const std::string name = "A preset name too long for a short string";
  auto byName = Read("Pres04" + WriteCounted(name), true);
  auto byNumber = Read("Pres05pp", true);
  test::TLastLineLog lastLine;
  event.Param = 1;
  event.PresetName = name;
  for (bool logging : {false, true}) {
    SCOPED_TRACE(logging ? "logging" : "not logging");
    context.SetLogOutput(logging ? &lastLine : nullptr);
    // Counting starts after the trace and the log output are set up, so that their own allocations
    // stay out of the result.
    TAllocationCounter counter;
    event.ChangedPresetIndex = 3;
    EXPECT_TRUE(byName->MatchIncoming(event));
    EXPECT_TRUE(byNumber->MatchIncoming(event));
    // pp is 3, so a change of preset 4 covers the path without a match as well.
    event.ChangedPresetIndex = 4;
    EXPECT_FALSE(byNumber->MatchIncoming(event));
    EXPECT_EQ(counter.Count(), 0u);
  }
  logThread.Deliver();
  // The pass without logging adds nothing; the pass with logging adds one line for the name and
  // one for the number.
  EXPECT_EQ(lastLine.Count, 2);
  context.SetLogOutput(nullptr);
}

// A project of presets A (active), B (always active, active), C and D, run through the
// context as the engine wires it.
class PresetChangeExecution : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"A", "B", "C", "D"})
      project.AddPreset(name);
    project.Get(0)->Active = true;
    project.Get(1)->Active = true;
    // Keeps B out of the switching done by types 00 to 03. It neither gets switched off by them
    // nor counts as next or previous.
    project.Get(1)->PresetSwitchIgnore = true;
    // Stands between the action and the project: the action hands over kind, index and name, and
    // the project does the search and the change.
    context.PresetCommandHandler = [this](const TTransAction*, int kind, int index,
                                          const std::string& name) {
      project.PresetCommand(kind, index, name);
    };
    record.Context = &context;
    // The record holds a pointer, so a value written to locals later is seen by the next
    // execution.
    record.Locals = &locals;
  }

  bool Execute(std::string_view text) { return Read(text, false)->ExecuteOutgoing(record); }

  // Joins the names in project order, so AC means that A and C are active and B and D are not.
  std::string ActiveNames() const {
    std::string names;
    for (int i = 0; i < project.Count(); ++i) {
      if (project.Get(i)->Active) names += project.Get(i)->Name;
    }
    return names;
  }

  TRecordingLog log;
  TGlobalTranslateParams context;
  test::TLogMainThread logThread{context};
  TPresetHandler project{context, {}};
  TLocals locals{};
  TTransExecRec record;
};

TEST_F(PresetChangeExecution, NumberFromALocalIsTakenAtExecution) {
  // One action is run twice. Had the number been fixed on reading, the second run would activate
  // the same preset again instead of D.
  auto action = Read("Pres05pp", false);
  locals[1] = 2;
  EXPECT_TRUE(action->ExecuteOutgoing(record));
  EXPECT_EQ(ActiveNames(), "ABC");
  locals[1] = 3;
  EXPECT_TRUE(action->ExecuteOutgoing(record));
  EXPECT_EQ(ActiveNames(), "ABCD");
}

TEST_F(PresetChangeExecution, PresetNotFoundIsLoggedAndChangesNothing) {
  context.SetLogOutput(&log);
  record.PresetIndex = 1;
  record.EntryIndex = 4;
  locals[1] = -1;
  // A preset that is not found still gives true; the result does not tell whether a preset was
  // changed.
  EXPECT_TRUE(Execute("Pres05pp"));
  // Index 4 is one past D. Although type 03 activates only one preset, A stays active because the
  // target is looked up before anything is switched off.
  EXPECT_TRUE(Execute("Pres0304"));
  EXPECT_TRUE(Execute("Pres060004Nope"));
  EXPECT_EQ(ActiveNames(), "AB");
  logThread.Deliver();
  EXPECT_THAT(
      log.Lines,
      ElementsAre("OUT 1.4: activate preset number pp", "Cannot find preset with index -1",
                  "OUT 1.4: activate only preset number 4", "Cannot find preset with index 4",
                  "OUT 1.4: deactivate preset \"Nope\"", "Cannot find preset named \"Nope\""));
  context.SetLogOutput(nullptr);
}

TEST_F(PresetChangeExecution, SwitchesPresetsAndLogsBeforeTheChange) {
  context.SetLogOutput(&log);
  // From A the next preset would be B, but B is passed over and C is taken. A goes off and B stays
  // on, giving BC.
  EXPECT_TRUE(Execute("Pres000000"));
  EXPECT_EQ(ActiveNames(), "BC");
  EXPECT_TRUE(Execute("Pres010000"));
  EXPECT_EQ(ActiveNames(), "AB");
  // The lower-case d finds D, so names are looked up without regard to case here too.
  EXPECT_TRUE(Execute("Pres020001d"));
  EXPECT_EQ(ActiveNames(), "BD");
  EXPECT_TRUE(Execute("Pres0300"));
  EXPECT_EQ(ActiveNames(), "AB");
  // The flag on B does not protect it from being deactivated by name; that is why B is missing
  // from AC below.
  EXPECT_TRUE(Execute("Pres060001B"));
  EXPECT_TRUE(Execute("Pres040001C"));
  EXPECT_EQ(ActiveNames(), "AC");
  EXPECT_TRUE(Execute("Pres070"));
  EXPECT_EQ(ActiveNames(), "C");
  logThread.Deliver();
  // The action's own line must come before the lines that the project logs for the change.
  EXPECT_THAT(std::vector<std::string>(log.Lines.begin(), log.Lines.begin() + 3),
              ElementsAre("OUT 0.0: activate only next preset", "Deactivated preset: A",
                          "Activated preset: C"));
  context.SetLogOutput(nullptr);
}

TEST_F(PresetChangeExecution, AlwaysActiveNameFindsThePresetOfOlderProjects) {
  // The fifth preset gets index 4. Its name has parentheses while the action holds brackets, and
  // the lookup must treat both as equal.
  project.AddPreset("(always active)");
  EXPECT_TRUE(Execute("Pres04000F[always active]"));
  EXPECT_TRUE(project.Get(4)->Active);
}

TEST_F(PresetChangeExecution, OwnPresetTypesChangeNothing) {
  // Types 08 and 09 describe the entry's own preset and serve as incoming conditions; when
  // executed they report true and leave the project alone.
  EXPECT_TRUE(Execute("Pres080000"));
  EXPECT_TRUE(Execute("Pres090000"));
  EXPECT_EQ(ActiveNames(), "AB");
}

TEST_F(PresetChangeExecution, WithoutProjectNothingIsDoneNorLogged) {
  context.SetLogOutput(&log);
  // Either a missing handler or a missing context gives false, and the action must find this out
  // before it logs.
  context.PresetCommandHandler = nullptr;
  EXPECT_FALSE(Execute("Pres000000"));
  record.Context = nullptr;
  EXPECT_FALSE(Execute("Pres000000"));
  EXPECT_EQ(ActiveNames(), "AB");
  logThread.Deliver();
  EXPECT_THAT(log.Lines, IsEmpty());
  context.SetLogOutput(nullptr);
}

TEST_F(PresetChangeExecution, HandsItselfAndTheResolvedNumberToTheHandler) {
  context.Globals.Set(45 - 10, 2);
  std::vector<std::string> calls;
  const TTransAction* caller = nullptr;
  context.PresetCommandHandler = [&](const TTransAction* action, int kind, int index,
                                     const std::string& name) {
    // The action is held in a variable below so that this pointer can be compared while it lives;
    // Execute destroys its action on return.
    caller = action;
    calls.push_back(std::to_string(kind) + " " + std::to_string(index) + " " + name);
  };
  auto action = Read("Pres07g9", false);
  EXPECT_TRUE(action->ExecuteOutgoing(record));
  EXPECT_EQ(caller, action.get());
  EXPECT_TRUE(Execute("Pres020004Bass"));
  // A number type passes an empty name, hence the space at the end of the first entry, and a name
  // type passes index 0.
  EXPECT_THAT(calls, ElementsAre("7 2 ", "2 0 Bass"));
}

}  // namespace
}  // namespace korvane
