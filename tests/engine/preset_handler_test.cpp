/*
 * Drives TPresetHandler through selection, editing, clearing and loading, and records what it
 * reports. Engine callbacks, notifications and the change listener all append short texts to one
 * list, so the tests check the order across them and not just that each came. Log lines travel
 * through logThread and must be delivered before they are read. The last test changes the list
 * while three other threads walk it under the project lock.
 */
#include "engine/preset_handler.h"
#include "engine/timer_action.h"
#include "midi/midi_router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shared_lock.h"
#include "engine/translate_params.h"
#include "model_test_support.h"
#include "support/test_log_outputs.h"

namespace korvane {
namespace {

using Strings = std::vector<std::string>;

class PresetHandler : public ::testing::Test {
 protected:
  // The callbacks use projectLock and events, which are declared before project and therefore
  // exist before it and outlive it.
  PresetHandler()
      : project(context, {
                             [this] { projectLock.LockExclusive(); },
                             [this] { projectLock.UnlockExclusive(); },
                             [this](TTransList& preset, int index) {
                               // "A+0" means that A is active at index 0; "A--1" means that A is
                               // inactive and has index -1, being no longer in the list.
                               events.push_back(preset.Name + (preset.Active ? "+" : "-") +
                                                std::to_string(index));
                             },
                             [this] { events.push_back("started"); },
                         }) {}

  void SetUp() override {
    test::RegisterModelTestActions();
    project.OnProjectChanged = [this](TPresetHandler&) { events.push_back("project"); };
    project.OnPresetListChanged = [this](TPresetHandler&) { events.push_back("list"); };
    project.OnPresetChanged = [this](TPresetHandler&, TTransList* preset) {
      events.push_back("preset " + (preset != nullptr ? preset->Name : std::string("none")));
    };
    listener = project.AddChangeListener([this](TPresetHandler& sender) {
      EXPECT_EQ(&sender, &project);
      events.push_back("listener");
    });
  }

  // Tests hand the context a log that lives on their own stack, so it is taken away here even when
  // a test ends early.
  void TearDown() override {
    project.RemoveChangeListener(listener);
    context.SetLogOutput(nullptr);
  }

  // Presets A (switchable, active), B (always active), C and D (switchable, inactive).
  void AddFourPresets() {
    for (const char* name : {"A", "B", "C", "D"})
      project.AddPreset(name);
    // Writing the field skips SetActive and its reports; the events of the four additions are
    // dropped below.
    project.Get(0)->Active = true;
    project.Get(1)->Active = true;
    project.Get(1)->PresetSwitchIgnore = true;
    events.clear();
  }

  std::string ActiveNames() const {
    std::string names;
    for (int i = 0; i < project.Count(); ++i) {
      if (project.Get(i)->Active) names += project.Get(i)->Name;
    }
    return names;
  }

  TGlobalTranslateParams context;
  test::TLogMainThread logThread{context};
  TSharedLock projectLock;
  Strings events;
  TPresetHandler project;
  int listener = -1;
};

TEST_F(PresetHandler, PresetNamesAreUniqueIgnoringCase) {
  EXPECT_TRUE(project.AddPreset("Drums"));
  EXPECT_FALSE(project.AddPreset("DRUMS"));
  EXPECT_TRUE(project.AddPreset("Bass"));
  EXPECT_EQ(project.Count(), 2);
  EXPECT_EQ(project.FindPreset("dRuMs"), 0);
  EXPECT_EQ(project.FindPreset("Keys"), -1);
  EXPECT_EQ(project.IndexOf(project.Get(1)), 1);
  EXPECT_EQ(project.Get(2), nullptr);
  EXPECT_EQ(project.Get(-1), nullptr);
  EXPECT_EQ(project.Get(0)->Project, &project);
  EXPECT_EQ(project.Get(0)->Context, &context);
  // The refused "DRUMS" reports nothing, so three attempts give two pairs.
  EXPECT_EQ(events, (Strings{"list", "listener", "list", "listener"}));
}

TEST_F(PresetHandler, NextAndPreviousSkipAlwaysActivePresets) {
  AddFourPresets();
  project.NextPreset();
  EXPECT_EQ(ActiveNames(), "BC");
  // The old preset is switched off and reported before the new one is switched on. B at index 1 is
  // stepped over, hence C+2.
  EXPECT_EQ(events, (Strings{"preset A", "listener", "A-0", "preset C", "listener", "C+2"}));
  project.NextPreset();
  EXPECT_EQ(ActiveNames(), "BD");
  // D is the last switchable preset, so the step wraps round to A; the step back from A wraps to D
  // in the same way.
  project.NextPreset();
  EXPECT_EQ(ActiveNames(), "AB");
  project.PreviousPreset();
  EXPECT_EQ(ActiveNames(), "BD");
  project.PreviousPreset();
  EXPECT_EQ(ActiveNames(), "BC");
}

TEST_F(PresetHandler, NextWithoutActiveSwitchablePreset) {
  AddFourPresets();
  // With no switchable preset active there is no starting point, and Next takes the first one.
  project.Get(0)->Active = false;
  project.NextPreset();
  EXPECT_EQ(ActiveNames(), "AB") << "the first switchable preset";
  project.PreviousPreset();
  EXPECT_EQ(ActiveNames(), "BD");

  // With nothing left to switch between, both calls leave the active presets alone and report
  // nothing.
  for (int i = 0; i < project.Count(); ++i)
    project.Get(i)->PresetSwitchIgnore = true;
  events.clear();
  project.NextPreset();
  project.PreviousPreset();
  EXPECT_EQ(ActiveNames(), "BD");
  EXPECT_TRUE(events.empty());
}

TEST_F(PresetHandler, OnlySwitchablePresetSelectsItself) {
  project.AddPreset("Solo");
  project.Get(0)->Active = true;
  // The step wraps round to the same preset, which must end up active and not be switched off as
  // the old one.
  project.NextPreset();
  EXPECT_EQ(ActiveNames(), "Solo");
}

TEST_F(PresetHandler, SelectNoneOrOutOfRange) {
  AddFourPresets();
  Strings errors;
  auto collect = [&](const std::string& message) { errors.push_back(message); };

  EXPECT_TRUE(project.SelectPreset(1, collect));
  EXPECT_TRUE(project.SelectedAlwaysActive);
  EXPECT_EQ(ActiveNames(), "B");
  // There is no "B+1": B was active already, so the engine is not called although the notification
  // goes out.
  EXPECT_EQ(events, (Strings{"preset A", "listener", "A-0", "preset B", "listener"}))
      << "an always-active preset selected again still reports a change";

  events.clear();
  // Index -1 is a valid request that selects nothing; B stays on because selection does not switch
  // off always-active presets.
  EXPECT_TRUE(project.SelectPreset(-1, collect));
  EXPECT_FALSE(project.SelectedAlwaysActive);
  EXPECT_EQ(ActiveNames(), "B");
  EXPECT_EQ(events, (Strings{"preset none", "listener"}));

  project.SelectPreset(2, nullptr);
  // The index is refused, yet C, selected just before, is switched off: the active names go from
  // "BC" to "B".
  EXPECT_FALSE(project.SelectPreset(7, collect));
  EXPECT_EQ(ActiveNames(), "B");
  EXPECT_FALSE(project.SelectPresetByName("zz", collect));
  EXPECT_TRUE(project.SelectPresetByName("d", collect));
  EXPECT_EQ(ActiveNames(), "BD");
  EXPECT_EQ(errors, (Strings{"Preset index 7 out of bounds.", "Preset \"zz\" not found."}));
}

TEST_F(PresetHandler, PresetCommands) {
  struct TCase {
    int Kind;
    int Index;
    const char* Name;
    const char* Active;
    const char* Log;
  };
  // Each case starts with A and B active. Kinds 0 and 1 step forward and back, 2 and 3 select by
  // name and by index, 4 and 5 switch one preset on beside the others, 6 and 7 switch one off, and
  // 8 changes nothing. Unlike SelectPreset with a bad index, a command that finds no preset leaves
  // the active ones as they were.
  const TCase cases[] = {
      {0, 0, "", "BC", nullptr},
      {1, 0, "", "BD", nullptr},
      {2, 0, "c", "BC", nullptr},
      {3, 3, "", "BD", nullptr},
      {4, 0, "C", "ABC", nullptr},
      {5, 3, "", "ABD", nullptr},
      {6, 0, "a", "B", nullptr},
      {7, 1, "", "A", nullptr},
      {2, 0, "zz", "AB", "Cannot find preset named \"zz\""},
      {4, 0, "", "AB", "Cannot find preset named \"\""},
      {3, 7, "", "AB", "Cannot find preset with index 7"},
      {5, -1, "", "AB", "Cannot find preset with index -1"},
      {8, 0, "A", "AB", nullptr},
  };
  test::TCaptureLog log;
  for (const TCase& c : cases) {
    // From the second case on the log is still attached here, and Clear reports the presets it
    // deactivates.
    project.Clear();
    AddFourPresets();
    context.SetLogOutput(&log);
    // Lines still waiting from the setup are delivered and dropped, so they do not count for this
    // case.
    logThread.Deliver();
    log.Lines.clear();
    project.PresetCommand(c.Kind, c.Index, c.Name);
    logThread.Deliver();
    EXPECT_EQ(ActiveNames(), c.Active) << c.Kind << " " << c.Index << " " << c.Name;
    if (c.Log != nullptr) {
      EXPECT_EQ(log.Lines, Strings{c.Log});
    } else {
      // Switching presets may log lines of its own, so just the error texts are ruled out.
      for (const std::string& line : log.Lines) {
        EXPECT_EQ(line.find("Cannot"), std::string::npos) << line;
      }
    }
  }
  context.SetLogOutput(nullptr);
  project.PresetCommand(3, 7, "");
  EXPECT_TRUE(log.Lines.empty()) << "nothing logged while logging is off";
}

TEST_F(PresetHandler, UpdatesHoldNotificationsBack) {
  // Updates nest: the first EndUpdate brings the count to 1 and releases nothing, the second
  // brings it to 0 and does.
  project.BeginUpdate();
  project.BeginUpdate();
  project.AddPreset("A");
  project.SetAuthor("me");
  project.SelectPreset(0, nullptr);
  project.MovePreset(0, 0, true);
  project.SortPresets();
  project.EndUpdate();
  EXPECT_EQ(project.UpdateCount(), 1);
  EXPECT_EQ(events, Strings{"A+0"}) << "only the engine's activation callback";
  project.EndUpdate();
  // However many changes were held back, project and list are reported once each, with one
  // listener call for both. The preset notification of SelectPreset is not made up for.
  EXPECT_EQ(events, (Strings{"A+0", "project", "list", "listener"}));
  // One EndUpdate too many leaves the count at 0 and reports nothing again.
  project.EndUpdate();
  EXPECT_EQ(project.UpdateCount(), 0);
  EXPECT_EQ(events.size(), 4u);
}

TEST_F(PresetHandler, NoActivationCallbackWhileLoading) {
  project.AddPreset("A");
  events.clear();
  // Loading silences the engine callback alone; the notifications still go out.
  project.Loading = true;
  project.Get(0)->SetActive(true);
  project.Loading = false;
  EXPECT_EQ(events, (Strings{"preset A", "listener"}));
}

TEST_F(PresetHandler, ClearDeactivatesDetachedPresets) {
  AddFourPresets();
  project.SetFileName("/tmp/live.kvpj");
  project.SetAuthor("me");
  project.AddTimerName("tick", 1);
  TMidiAlias alias("out", "", kAliasMidiOut);
  project.DefaultOutPorts.Add(&alias);
  test::TCaptureLog log;
  context.SetLogOutput(&log);
  events.clear();

  project.Clear();
  EXPECT_EQ(project.Count(), 0);
  EXPECT_EQ(project.FileName, "");
  EXPECT_EQ(project.Author, "");
  EXPECT_TRUE(project.GetTimerNames().empty());
  EXPECT_TRUE(project.DefaultOutPorts.Empty());
  // The presets leave the list before they are switched off, so the engine gets index -1 for A and
  // B. C and D were inactive and cause no callback.
  EXPECT_EQ(events, (Strings{"project", "A--1", "B--1", "project", "list", "listener"}));
  logThread.Deliver();
  EXPECT_EQ(log.Lines, (Strings{"Deactivated preset: A", "Deactivated preset: B"}));

  events.clear();
  // A project that is already empty has nothing to report.
  project.Clear();
  EXPECT_TRUE(events.empty());
}

TEST_F(PresetHandler, ClearForgetsTheFileOfAnEmptyProject) {
  project.SetFileName("/tmp/empty.kvpj");
  project.Clear();
  EXPECT_EQ(project.FileName, "") << "a later save must not overwrite the closed file";
}

TEST_F(PresetHandler, StartReportsEveryActivePreset) {
  AddFourPresets();
  project.StopTimers = [this] { events.push_back("timers stopped"); };
  // Start resets the global values, so the 42 must be gone afterwards.
  context.Globals.Set(5, 42);
  project.Start();
  EXPECT_EQ(context.Globals.Get(5), 0);
  // Old timers stop before the engine hears of the start, and the active presets follow in list
  // order; C and D are inactive and left out.
  EXPECT_EQ(events, (Strings{"timers stopped", "started", "A+0", "B+1"}));
}

TEST_F(PresetHandler, SortByDisplayNameCaseSensitively) {
  // Writing Name directly avoids the name check of AddPreset, which would refuse "B" after "b". It
  // also raises no event, so the pair expected below comes from the sort.
  for (const char* name : {"b", "B", "a", ""})
    project.NewPreset().Name = name;
  project.SortPresets();
  // An empty name sorts by its display name "(unnamed)", and the bracket comes before the letters;
  // capitals come before small letters, so "B" precedes "a".
  EXPECT_EQ(project.Get(0)->Name, "");
  EXPECT_EQ(project.Get(1)->Name, "B");
  EXPECT_EQ(project.Get(2)->Name, "a");
  EXPECT_EQ(project.Get(3)->Name, "b");
  EXPECT_EQ(events, (Strings{"list", "listener"}));
}

TEST_F(PresetHandler, MoveClampsAndDeleteChecksIndexes) {
  AddFourPresets();
  // The positions are limited to 0 and 3, so A goes from the front to the end: B, C, D, A.
  EXPECT_TRUE(project.MovePreset(-3, 10, true));
  EXPECT_EQ(project.Get(3)->Name, "A");
  // Both positions are limited to 3, which leaves nothing to move.
  EXPECT_FALSE(project.MovePreset(9, 8, true));
  // The last argument turns the notification off, so the events below hold just the pair from the
  // first move.
  EXPECT_TRUE(project.MovePreset(0, 1, false));
  EXPECT_EQ(project.Get(0)->Name, "C");
  EXPECT_EQ(events, (Strings{"list", "listener"}));

  EXPECT_FALSE(project.DeletePreset(4));
  EXPECT_TRUE(project.DeletePreset(0));
  EXPECT_EQ(project.FindPreset("C"), -1);
  EXPECT_EQ(project.Count(), 3);
}

TEST_F(PresetHandler, CopyOfPresetBelongsToThisProject) {
  AddFourPresets();
  TEntryRef entry = TEntryRef::Make("Trak", nullptr, "", "None");
  entry->Name = "tracked";
  project.Get(2)->Add(entry);
  events.clear();

  // The copy keeps the name "C" beside the original; unlike AddPreset, this call does not insist
  // on unique names.
  TTransList* copy = project.AddCopyOfPreset(*project.Get(2));
  ASSERT_EQ(project.Count(), 5);
  EXPECT_EQ(project.Get(4), copy);
  EXPECT_EQ(copy->Name, "C");
  ASSERT_EQ(copy->Count(), 1);
  EXPECT_NE(copy->Get(0), entry.get());
  EXPECT_EQ(copy->Get(0)->Name, "tracked");
  EXPECT_EQ(copy->Project, &project);

  events.clear();
  // The event proves that the copy reports to this project.
  copy->SetName("C copy");
  EXPECT_EQ(events, (Strings{"preset C copy", "listener"}));
}

TEST_F(PresetHandler, PropertiesNotifyOnRealChange) {
  project.SetAuthor("me");
  project.SetAuthor("me");
  project.SetComments("line 1\r\nline 2");
  project.SetAuthorContact("");
  // A new file name is reported as a project change without a listener call, and setting the same
  // one again reports a second time. For the author, an equal value is silent.
  project.SetFileName("a.kvpj");
  project.SetFileName("a.kvpj");
  EXPECT_EQ(events, (Strings{"project", "listener", "project", "listener", "project", "project"}));
}

TEST_F(PresetHandler, HasDefaultPorts) {
  TMidiAlias in("in", "", kAliasMidiIn);
  TMidiAlias out("out", "", kAliasMidiOut);
  TMidiAliasList ins;
  ins.Add(&in);
  TMidiAliasList outs;
  outs.Add(&out);

  project.AddPreset("A");
  project.AddPreset("B");
  EXPECT_FALSE(project.HasDefaultPorts());
  for (int i = 0; i < 2; ++i) {
    project.Get(i)->SetDefaultInPorts(ins);
    project.Get(i)->SetDefaultOutPorts(outs);
  }
  EXPECT_TRUE(project.HasDefaultPorts());
  // B now has no output ports, and the project has none to fall back on, so one incomplete preset
  // makes the answer false.
  project.Get(1)->SetDefaultOutPorts({});
  EXPECT_FALSE(project.HasDefaultPorts());
  // Input ports alone do not help, as the missing side is output; the project's output ports
  // settle it below.
  project.SetDefaultInPorts(ins);
  EXPECT_FALSE(project.HasDefaultPorts());
  events.clear();
  project.SetDefaultOutPorts(outs);
  project.SetDefaultOutPorts(outs);
  EXPECT_TRUE(project.HasDefaultPorts());
  EXPECT_EQ(events, (Strings{"project", "listener"}));
}

TEST_F(PresetHandler, TimerNamesOncePerId) {
  project.AddTimerName("tick", 3);
  project.AddTimerName("tock", 3);
  project.AddTimerName("", 4);
  project.AddTimerName("tock", 5);
  // The first name given to an id stays, so "tock" is refused for 3 but accepted for 5, and an
  // empty name is not recorded.
  EXPECT_EQ(project.GetTimerNames(), (std::vector<TTimerName>{{"tick", 3}, {"tock", 5}}));
}

TEST_F(PresetHandler, TimerActionsAndRoutesReachTheProject) {
  // The timer is given no project, yet its name must turn up in the one that is alive.
  TTransTimerAction timer(false);
  timer.LoadFromString("Tim0TimK0009blinkname");
  ASSERT_EQ(project.GetTimerNames().size(), 1u);
  EXPECT_EQ(project.GetTimerNames()[0].Name, "blinkname");

  events.clear();
  TMidiRouter::Instance().AddRouteByName("Keys In", "Synth Out");
  // The router is one instance for the whole process, so this also keeps the route out of later
  // tests.
  TMidiRouter::Instance().ClearRoutes();
  EXPECT_EQ(events, (Strings{"project", "listener", "project", "listener"}));
}

// Two projects alive at once (a second one loaded beside the program's): each keeps its own
// timer names and listeners, and the one that goes takes nothing of the other's with it.
TEST(TwoProjects, EachKeepsItsTimerNamesAndListenersWhenTheOtherGoes) {
  TGlobalTranslateParams context;
  TPresetHandler first(context, {});
  int firstHeard = 0;
  first.AddChangeListener([&firstHeard](TPresetHandler&) { ++firstHeard; });
  {
    // The inner block ends the second project's life before the first one is checked again.
    TPresetHandler second(context, {});
    int secondHeard = 0;
    second.AddChangeListener([&secondHeard](TPresetHandler&) { ++secondHeard; });
    first.AddPreset("Only the first");
    EXPECT_EQ(secondHeard, 0) << "a change of one project is no news to the other";
  }
  // Starts the count anew, so that what is heard below comes from after the second project has
  // gone.
  firstHeard = 0;
  TTransTimerAction timer(false);
  timer.SetName("still heard");
  ASSERT_EQ(first.GetTimerNames().size(), 1u);
  EXPECT_EQ(first.GetTimerNames()[0].Name, "still heard");
  first.AddPreset("Still listened to");
  EXPECT_GT(firstHeard, 0);
}

TEST_F(PresetHandler, WalksNeverSeeAPresetListInMidChange) {
  project.OnPresetChanged = nullptr;
  project.OnPresetListChanged = nullptr;
  // TearDown passes the same id again, so a second removal has to be accepted.
  project.RemoveChangeListener(listener);
  auto walk = [this] {
    // The project lock keeps the list of presets still, and the guard taken inside the loop does
    // the same for the entries of one preset. The order is project first, then preset.
    TSharedLockGuard guard(projectLock, false);
    for (int p = 0; p < project.Count(); ++p) {
      TTransList* preset = project.Get(p);
      ASSERT_NE(preset, nullptr);
      if (!preset->Active) continue;
      TTransListGuard entries(*preset, false);
      for (int e = 0; e < preset->Count(); ++e)
        EXPECT_NE(preset->Get(e), nullptr);
    }
  };
  test::WalkWhileChanging(walk, [this] {
    // Each round adds a preset with an entry, activates it and moves it to the front, so positions
    // shift under the walkers all the time. In rounds 0 and 100 the list holds a single preset,
    // and DeletePreset(1) is merely refused. Clear runs in rounds 49, 99, 149 and 199, so the list
    // grows again several times and ends empty.
    for (int round = 0; round < 200; ++round) {
      std::string name = "P" + std::to_string(round);
      project.AddPreset(name);
      TTransList* preset = project.Get(project.FindPreset(name));
      TEntryRef entry = TEntryRef::Make("Trak", nullptr, "", "None");
      entry->Name = "e";
      preset->Add(entry);
      preset->SetActive(true);
      project.MovePreset(project.Count() - 1, 0, true);
      if (round % 4 == 0) project.DeletePreset(1);
      if (round % 10 == 0) project.SortPresets();
      if (round % 50 == 49) project.Clear();
    }
  });
}

}  // namespace
}  // namespace korvane
