/*
 * Loads small project files into a controller over loopback devices and checks what follows: the
 * presets, the aliases bound to ports, the ports opened and closed, the documents offered and the
 * errors reported. An alias stands between a name in the project and a device. LoadProject binds
 * the aliases in use to devices of their name and reports those left without one, and
 * OpenUsedPorts then opens the devices behind them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "controller_fixture.h"
#include "engine/preset_handler.h"
#include "engine/trans_engine.h"
#include "platform/fake/recording_shell.h"
#include "support/patience.h"

namespace korvane {
namespace {

using test::ControllerTest;
using test::TMessages;
using TNames = std::vector<std::string>;

// Keeps the order of the list, which the tests compare. Items are dereferenced unchecked, so a
// null in the list would crash here.
TNames Names(const TMidiAliasList& list) {
  TNames names;
  for (const TMidiAlias* alias : list.Items())
    names.push_back(alias->Name);
  return names;
}

// Compares the whole text and ignores the severity.
int Count(const TMessages& messages, const std::string& text) {
  return static_cast<int>(
      std::ranges::count_if(messages, [&](const auto& message) { return message.first == text; }));
}

class ControllerProject : public ControllerTest {
 protected:
  // Names the project without loading it, so a test can still prepare aliases or ports. Each
  // report of unassigned aliases adds one list to `unassigned`.
  TKVHighLevel& MakeWithProject() {
    project = WriteFile("set.kvpj", test::kProjectText);
    TKVHighLevel& kv = Make();
    kv.OnUnassignedAliases = [this](const TMidiAliasList& aliases) {
      unassigned.push_back(Names(aliases));
    };
    kv.SetProjectFile(project);
    return kv;
  }

  bool IsOpen(std::string_view name, bool isInput) const {
    TMidiManager& ports = controller->Ports();
    const TMMMidiDev* entry = ports.GetEntry(ports.FindEntry(name, isInput), isInput);
    return entry != nullptr && entry->GetPort().IsOpen();
  }

  std::string project;
  std::vector<TNames> unassigned;
};

TEST_F(ControllerProject, ProjectBesideTheProgramIsLoadedAndStartedOnceAtStart) {
  // Takes its name from the program file: korvane gives korvane.kvpj.
  WriteFile("korvane.kvpj", test::kProjectText);
  TKVHighLevel& kv = Make();
  EXPECT_EQ(kv.ProjectFile(), ProgramFile() + ".kvpj");
  kv.Start();
  EXPECT_EQ(kv.State(), TKVHighLevel::kRunning);
  ASSERT_NE(kv.Engine(), nullptr);
  EXPECT_EQ(kv.Engine()->Project().Count(), 1);
  // Neither call may load or start again; the counts of 1 below prove it.
  kv.Start();
  kv.EnsureState(TKVHighLevel::kRunning);
  const TMessages result = Take();
  EXPECT_EQ(Count(result, "Loaded Project file."), 1);
  EXPECT_EQ(Count(result, "Process started"), 1);
  EXPECT_EQ(result.front().first, "Process started");

  kv.Shutdown();
  // The second call does nothing, so "ended." comes once.
  kv.Shutdown();
  EXPECT_EQ(kv.State(), TKVHighLevel::kEnded);
  EXPECT_EQ(kv.Engine(), nullptr);
  EXPECT_EQ(kv.CommandLine(), nullptr);
  EXPECT_EQ(Take(), (TMessages{{"ended.", 0}}));
}

// What a project sends when it starts ("project opened", preset activations) reaches its
// ports: the ports the settings want open before Start loads the project, and a run without
// windows opens the project's own ports before it starts.
class ControllerProjectStart : public ControllerProject {
 protected:
  // One preset, Setup, with two entries that send to the default output Synth: the opening of the
  // project gives program change C0 05, the activation of the preset C0 06.
  static constexpr const char* kOpening =
      "[Project]\nVersion=2\nDefaultOutPorts=MIDA00010005Synth\n"
      "[Preset.0]\nName=Setup\nActive=1\nPresetSwitchIgnore=0\n"
      "Name0=Opened: program 5\nIncoming0=EnDi02\nOutgoing0=MID1C005\n"
      "Options0=Actv01Stop01OutO00\n"
      "Name1=Activated: program 6\nIncoming1=Pres080000\nOutgoing1=MID1C006\n"
      "Options1=Actv01Stop01OutO00\n";

  // In any order: the project-opened event comes through the dispatcher's thread, the
  // activation on this one.
  std::set<std::vector<uint8_t>> SentToSynth() {
    // A set makes the order irrelevant and merges repeats, so the wait goes on until two different
    // messages have come. The loop is served meanwhile.
    std::set<std::vector<uint8_t>> sent;
    test::ServeUntil(loop, [&] {
      for (std::vector<uint8_t>& message : midi->TakeSent("Synth"))
        sent.insert(std::move(message));
      return sent.size() >= 2;
    });
    return sent;
  }
};

TEST_F(ControllerProjectStart, PortsTheSettingsWantAreOpenBeforeTheProjectStarts) {
  // Nothing but this settings file opens Synth here, since openUsedPortsOnLoad stays false.
  WriteFile("korvane.kvps", "[Current]\n[MIDI.out]\nName0=Synth\nOptions0=F\n");
  WriteFile("korvane.kvpj", kOpening);
  Make().Start();
  EXPECT_EQ(SentToSynth(), (std::set<std::vector<uint8_t>>{{0xC0, 0x05}, {0xC0, 0x06}}));
}

TEST_F(ControllerProjectStart, WithoutWindowsTheProjectsPortsOpenBeforeItStarts) {
  // Make copies the flag into the setup, so it has to be set first. This test writes no settings
  // file, so the load itself must open Synth before it starts the project.
  openUsedPortsOnLoad = true;
  TKVHighLevel& kv = Make();
  kv.SetProjectFile(WriteFile("opening.kvpj", kOpening));
  ASSERT_TRUE(kv.LoadProject(false, false));
  EXPECT_EQ(SentToSynth(), (std::set<std::vector<uint8_t>>{{0xC0, 0x05}, {0xC0, 0x06}}));
}

TEST_F(ControllerProject, WithoutAProjectFileNothingIsLoaded) {
  TKVHighLevel& kv = Make();
  EXPECT_EQ(kv.ProjectFile(), "");
  EXPECT_FALSE(kv.LoadProject(false, false));
  // The step counts as done although there was nothing to load, so later states can still be
  // reached.
  EXPECT_EQ(kv.State(), TKVHighLevel::kProjectLoaded);
  EXPECT_EQ(Count(Take(), "Loaded Project file."), 0);
}

TEST_F(ControllerProject, UsedAliasesAreTheProjectsPresetsEntriesAndRoutes) {
  TKVHighLevel& kv = MakeWithProject();
  ASSERT_TRUE(kv.LoadProject(false, false));
  TMidiAliasList used;
  used.Add(nullptr);  // cleared first
  kv.CollectUsedAliases(used);
  // In order of first use: Keys and Synth from the project's defaults, Pads from the preset, Ghost
  // from its entry, Drums from the route. The route's input Pads is already listed and is not
  // repeated.
  EXPECT_EQ(Names(used), (TNames{"Keys", "Synth", "Pads", "Ghost", "Drums"}));
}

TEST_F(ControllerProject, AliasesAreBoundToPortsOfTheirNameAndTheRestReported) {
  TMidiAliasManager& aliases = TMidiAliasManager::Instance();
  // A device chosen by the user stays.
  aliases.SetAliasDevice("Synth", "Drums", kAliasMidiOut);
  TKVHighLevel& kv = MakeWithProject();
  // An output alias: the device Pads is an input, so this one finds no port of its name, while the
  // project's input alias Pads does.
  TMidiAlias* extra = aliases.FindOrCreateAlias("Pads", kAliasMidiOut, true);
  TMidiAlias* lost = aliases.FindOrCreateAlias("Lost", kAliasMidiIn, true);
  kv.ExtraAliases.Add(extra);
  kv.ExtraAliases.Add(lost);
  ASSERT_TRUE(kv.LoadProject(false, false));
  EXPECT_EQ(unassigned, (std::vector<TNames>{{"Ghost", "Pads", "Lost"}}));
  // Does not create: a missing alias gives null, so this works just for names known to exist by
  // now.
  auto device = [&](std::string_view name, uint8_t type) {
    return aliases.FindOrCreateAlias(name, type, false)->Device;
  };
  EXPECT_EQ(device("Keys", kAliasMidiIn), "Keys");
  EXPECT_EQ(device("Pads", kAliasMidiIn), "Pads");
  EXPECT_EQ(device("Drums", kAliasMidiOut), "Drums");
  EXPECT_EQ(device("Synth", kAliasMidiOut), "Drums");
  EXPECT_EQ(device("Ghost", kAliasMidiOut), "");

  // Without a report nobody hears of them.
  kv.AssignAliasesByName(false);
  EXPECT_EQ(unassigned.size(), 1u);
  kv.AssignAliasesByName(true);
  EXPECT_EQ(unassigned.back(), (TNames{"Ghost", "Pads", "Lost"}));
}

TEST_F(ControllerProject, EveryPresentPortGetsAnAliasOfItsName) {
  TKVHighLevel& kv = Make();
  midi->RemoveDevice(TMidiDirection::Output, "Drums");
  // The manager learns of the removal by this rescan; without it Drums would still count as
  // present and get an alias.
  kv.Ports().Rescan(true, false);
  kv.RegisterPortAliases();
  TMidiAliasManager& aliases = TMidiAliasManager::Instance();
  for (const auto& [name, type] :
       {std::pair{"Keys", kAliasMidiIn}, {"Pads", kAliasMidiIn}, {"Synth", kAliasMidiOut}}) {
    const TMidiAlias* alias = aliases.FindOrCreateAlias(name, type, false);
    ASSERT_NE(alias, nullptr) << name;
    EXPECT_EQ(alias->Device, name);
  }
  EXPECT_EQ(aliases.FindOrCreateAlias("Drums", kAliasMidiOut, false), nullptr);
}

TEST_F(ControllerProject, UsedPortsOpenUnusedOnesCloseAndMissingDevicesAreNamed) {
  TKVHighLevel& kv = MakeWithProject();
  kv.LoadProject(false, false);
  // Ghost's device is not plugged in.
  TMidiAliasManager::Instance().SetAliasDevice("Ghost", "Phantom", kAliasMidiOut);
  // Gives the test an open port that falls out of use when the routes are cleared.
  kv.Ports().OpenPort(kv.Ports().FindEntry("Drums", false), false, true);
  TMidiRouter::Instance().ClearRoutes();  // Drums is no longer used
  Take();
  TNames opened;
  kv.Ports().OnLog = [&opened](int32_t, bool, const std::string& text) {
    if (text.starts_with("Opened")) opened.push_back(text);
  };

  // False as second argument leaves unused ports open, so Drums stays open until the call below
  // without it. Phantom is reported but neither stops the other ports nor turns the result false.
  EXPECT_TRUE(kv.OpenUsedPorts(false, false));
  // Outputs first, so that nothing comes in that cannot go out.
  EXPECT_EQ(opened,
            (TNames{"Opened MIDI OUT: Synth", "Opened MIDI IN: Keys", "Opened MIDI IN: Pads"}));
  EXPECT_TRUE(IsOpen("Keys", true));
  EXPECT_TRUE(IsOpen("Pads", true));
  EXPECT_TRUE(IsOpen("Synth", false));
  EXPECT_TRUE(IsOpen("Drums", false));
  EXPECT_EQ(Count(Take(),
                  "Error: MIDI device \"Phantom\" does not exist\r\nPlease plug it in or assign a "
                  "new device to this alias."),
            1);

  EXPECT_TRUE(kv.OpenUsedPorts(false));
  EXPECT_FALSE(IsOpen("Drums", false));
  EXPECT_TRUE(IsOpen("Pads", true));
  kv.Ports().OnLog = nullptr;  // before `opened` goes
}

TEST_F(ControllerProject, ADeviceThatCannotBeOpenedIsNamedWithItsError) {
  TKVHighLevel& kv = MakeWithProject();
  kv.LoadProject(false, false);
  // Gone after the last scan: the entry still has its device.
  midi->RemoveDevice(TMidiDirection::Output, "Synth");
  Take();
  kv.OpenUsedPorts(false);
  const TMessages result = Take();
  const auto error = std::ranges::find_if(result, [](const auto& message) {
    return message.first.starts_with("Error: MIDI device \"Synth\" cannot be used:\r\n");
  });
  ASSERT_NE(error, result.end());
  EXPECT_EQ(error->second, 2);
  EXPECT_GT(error->first.size(),
            std::string("Error: MIDI device \"Synth\" cannot be used:\r\n").size());
}

TEST_F(ControllerProject, TheQuestionBeforeOpeningPortsCanBeRefused) {
  // Must precede Make, which picks the boxes.
  refuse = true;
  TKVHighLevel& kv = MakeWithProject();
  kv.LoadProject(false, false);
  EXPECT_FALSE(kv.OpenUsedPorts(true));
  EXPECT_NE(shown.str().find("Do you want to open the MIDI ports used in this preset now?"),
            std::string::npos);
  EXPECT_FALSE(IsOpen("Keys", true));

  // Nothing left to do: no question.
  EXPECT_TRUE(kv.OpenUsedPorts(false));
  shown.str("");
  // False also comes when nothing was left to open, so it is no proof of a refusal.
  EXPECT_FALSE(kv.OpenUsedPorts(true));
  EXPECT_EQ(shown.str(), "");
}

TEST_F(ControllerProject, DocumentsBesideTheProjectAreOfferedOneByOne) {
  TRecordingShell shell;
  // Records the requests instead of opening anything; it is taken back below because `shell` is
  // local.
  SetShell(&shell);
  TKVHighLevel& kv = MakeWithProject();
  const std::string pdf = WriteFile("set.pdf", "%PDF");
  const std::string page = WriteFile("set.url", "[InternetShortcut]");
  // True as second argument turns the offers on. The documents share the project's base name:
  // set.kvpj goes with set.pdf and set.url.
  ASSERT_TRUE(kv.LoadProject(false, true));
  SetShell(nullptr);
  EXPECT_EQ(shown.str(),
            "Confirmation: The project has associated documentation in PDF format.\nDo you "
            "want to open it now?\nAnswered: Yes\nConfirmation: The project has an associated "
            "web page.\nDo you want to see it now?\nAnswered: Yes\n");
  EXPECT_EQ(shell.Requests,
            (std::vector<TRecordingShell::TRequest>{{pdf, "", true}, {page, "", true}}));
}

TEST_F(ControllerProject, LoadingProblemsAreErrorsAndTheLoadGoesOn) {
  // The outgoing action MID1zz cannot be read and is reported, but the preset One is kept, so the
  // project counts 1.
  const std::string broken = WriteFile(
      "broken.kvpj",
      "[Project]\nVersion=2\n[Preset.0]\nName=One\nActive=1\nName0=Odd\nIncoming0=MID1904060\n"
      "Outgoing0=MID1zz\nOptions0=Actv01Stop01OutO00\n");
  TKVHighLevel& kv = Make();
  kv.SetProjectFile(broken);
  kv.LoadProject(false, false);
  const TMessages result = Take();
  const bool reported = std::ranges::any_of(result, [](const auto& message) {
    return message.second == 2 && message.first.starts_with("ERROR:\r\n");
  });
  EXPECT_TRUE(reported);
  EXPECT_EQ(Count(result, "Loaded Project file."), 1);
  EXPECT_EQ(kv.Engine()->Project().Count(), 1);
}

TEST_F(ControllerProject, AnUnreadableProjectIsAnError) {
  // The version is above the 2 of the other projects. The file is refused as a whole, where the
  // bad entry in the test above still left its preset loaded.
  const std::string future =
      WriteFile("future.kvpj", "[Project]\nVersion=99\n[Preset.0]\nName=One\n");
  TKVHighLevel& kv = Make();
  kv.SetProjectFile(future);
  EXPECT_FALSE(kv.LoadProject(false, false));
  const TMessages result = Take();
  const bool reported = std::ranges::any_of(result, [](const auto& message) {
    return message.second == 2 &&
           message.first.starts_with("ERROR:\r\nThis project file is incompatible");
  });
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace korvane
