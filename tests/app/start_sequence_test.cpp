/*
 * Runs a TStartSequence over the parts of WindowPartsTest, with a controller that has only its
 * engine and boxes that answer from a script. DeferredStart brings the controller to running;
 * SecondStart then takes in the recent files, loads the remembered project, reports ports that did
 * not open and sees to the presets. What happened is read back from the controller's state, the
 * settings, the scripted boxes and the counters of the window callbacks.
 */
#include "app/start_sequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/section_store.h"
#include "midi/midi_manager.h"

#include "window_parts_fixture.h"

namespace korvane::test {
namespace {

class StartSequence : public WindowPartsTest {
 protected:
  // The window's parts over a controller that has not started yet.
  void SetUp() override {
    WindowPartsTest::SetUp();
    MakeParts(false);
    // The window callbacks only count their calls, so a test can tell that the ports page was
    // asked for without having a window.
    start = std::make_unique<TStartSequence>(
        *controller, *editing, *files, recent, scripted, settings,
        TStartSequence::TWindow{[this] { ++portsPages; }, [this] { ++rebuilds; }});
  }
  void TearDown() override {
    // The sequence goes first, because the base TearDown destroys the files and editing it was
    // built over.
    start.reset();
    WindowPartsTest::TearDown();
  }

  std::unique_ptr<TStartSequence> start;
  int portsPages = 0;
  int rebuilds = 0;
};

TEST_F(StartSequence, TheSecondStartRunsOnceAfterTheDeferredStart) {
  const std::string project = WriteFile("last.kvpj", kProjectText);
  settings.CurrentProject = project;
  TMemorySectionStore stored;
  stored.WriteString("MRUList", "File0", project);

  uint8_t stateWhenPortsOpened = 0;
  // The state is noted inside the hook: once DeferredStart returns, the controller is already at
  // kRunning and the order of the steps can no longer be seen.
  start->OpenPorts = [&] { stateWhenPortsOpened = controller->State(); };
  start->DeferredStart();
  EXPECT_TRUE(start->Started());
  EXPECT_EQ(controller->State(), TKVHighLevel::kRunning);
  EXPECT_GE(stateWhenPortsOpened, TKVHighLevel::kEngineReady);
  EXPECT_LT(stateWhenPortsOpened, TKVHighLevel::kProjectLoaded)
      << "the ports open before the project loads";
  // A port that should be open but has no device.
  TMidiManager& ports = controller->Ports();
  ports.OpenPort(ports.FindOrAddEntry("Ghost", false, true, false), false, false);

  start->SecondStart(stored, folder.File("docs"), {});
  EXPECT_EQ(recent.Files(), (std::vector<std::string>{project}));
  EXPECT_EQ(controller->Engine()->Project().FileName, project);
  EXPECT_EQ(settings.CurrentProject, "") << "the remembered project is forgotten once loaded";
  EXPECT_FALSE(editing->Modified().Flag());
  EXPECT_EQ(scripted.Shown,
            (std::vector<std::string>{"Failed to open MIDI OUT device \"Ghost\".\r\nPlease "
                                      "connect the device(s) or select another one in the MIDI "
                                      "setup."}));
  EXPECT_EQ(start->PresetFolder(), folder.File("docs") + "/Velk's Korvane");
  EXPECT_EQ(settings.BuildVersionOfInstalledPresets, -1);
  EXPECT_EQ(Take().back(),
            (std::pair<std::string, int>{
                "Error: cannot install presets. Please reintall Velk's Korvane Pro", 2}));

  // The repeated call must do nothing: there is still only the one box from before, and no entry
  // has come in since the last Take().
  start->SecondStart(stored, folder.File("docs"), {});
  EXPECT_EQ(scripted.Shown.size(), 1u);
  EXPECT_TRUE(Take().empty());

  // From now on a change of the aliases is a change of the project.
  TMidiAliasManager::Instance().AddAlias("Spare", "", kAliasMidiOut);
  EXPECT_TRUE(editing->ShownModified());
}

TEST_F(StartSequence, TheSecondStartAloneRunsTheDeferredStartAndKeepsALoadedProject) {
  controller->SetProjectFile(WriteFile("given.kvpj", kProjectText));
  // The remembered project names its preset L, so the name of preset 0 tells which of the two
  // files is loaded in the end.
  settings.CurrentProject = WriteFile("last.kvpj", "[Project]\nVersion=2\n[Preset.0]\nName=L\n");
  // DeferredStart was not called before this, so SecondStart has to run it itself.
  start->SecondStart(TMemorySectionStore(), folder.File("docs"), {});
  EXPECT_TRUE(start->Started());
  EXPECT_EQ(controller->Engine()->Project().Get(0)->Name, "Notes");
  EXPECT_TRUE(scripted.Shown.empty());
}

TEST_F(StartSequence, UnassignedAliasesAskUntilTickedAndThenLeadToThePortsPage) {
  start->UnassignedAliases(TMidiAliasList());
  EXPECT_EQ(portsPages, 0);

  TMidiAliasList aliases;
  aliases.Add(TMidiAliasManager::Instance().FindOrCreateAlias("Ghost", kAliasMidiOut, true));
  // The scripted answer is OK with the box ticked, and the tick is what ends up in
  // DoNotShowAliasAssignment.
  scripted.Script = {{kButtonOk, true}};
  start->UnassignedAliases(aliases);
  EXPECT_EQ(scripted.Shown,
            (std::vector<std::string>{"This project uses MIDI port aliases that are not yet "
                                      "assigned.\r\nPlease assign these aliases now."}));
  EXPECT_TRUE(settings.DoNotShowAliasAssignment);
  EXPECT_EQ(portsPages, 1);
  // With the tick stored the question is skipped, but the ports page still opens: one box in
  // total, two page calls.
  start->UnassignedAliases(aliases);
  EXPECT_EQ(scripted.Shown.size(), 1u);
  EXPECT_EQ(portsPages, 2);
}

}  // namespace
}  // namespace korvane::test
