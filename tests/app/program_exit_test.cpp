/*
 * Checks how the program is allowed to close. RequestClose passes the quit question and the save
 * question, and once both are settled it remembers the consent and writes the recent files and
 * settings back. ExternalShutdown sets the same consent directly, stops processing and closes the
 * ports. Scripted boxes give the answers and record the texts shown.
 */
#include "app/program_exit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/settings_store.h"
#include "engine/trans_engine.h"
#include "midi/midi_manager.h"

#include "window_parts_fixture.h"

namespace korvane::test {
namespace {

class ProgramExit : public WindowPartsTest {
 protected:
  void SetUp() override {
    WindowPartsTest::SetUp();
    MakeParts(true);
    exit = std::make_unique<TProgramExit>(*controller, *files, recent, scripted, settings);
  }
  void TearDown() override {
    // Released before the base class tears down, because it was built on the controller, files and
    // settings of the fixture.
    exit.reset();
    WindowPartsTest::TearDown();
  }

  std::unique_ptr<TProgramExit> exit;
};

TEST_F(ProgramExit, TheQuitQuestionItsCheckBoxAndTheSaveQuestionDecide) {
  const std::string project = WriteFile("set.kvpj", kProjectText);
  ASSERT_TRUE(files->Load(project, true, false));
  // Answers No with the check box ticked. The program stays open, but the tick still takes effect.
  scripted.Script = {{kButtonNo, true}};
  EXPECT_FALSE(exit->RequestClose());
  EXPECT_EQ(scripted.Shown, (std::vector<std::string>{"Do you really want to quit Velk's "
                                                      "Korvane Pro?"}));
  EXPECT_TRUE(settings.DontAskForClose) << "the check box turned the confirmation off";

  editing->SelectPresets({0});
  // Changes the project, so the save question comes up. The quit question has been turned off by
  // the tick.
  editing->DuplicateTranslator(0);
  scripted.Script = {{kButtonCancel}};
  EXPECT_FALSE(exit->RequestClose());
  EXPECT_EQ(scripted.Shown.back(),
            "You have made changes to Project \"set.kvpj\". Do you want to save it ?");
  EXPECT_FALSE(exit->Confirmed());

  // No gives up the changes and lets the close go on, where Cancel above stopped it.
  scripted.Script = {{kButtonNo}};
  EXPECT_TRUE(exit->RequestClose());
  EXPECT_TRUE(exit->Confirmed());
  const size_t shown = scripted.Shown.size();
  EXPECT_TRUE(exit->RequestClose());
  EXPECT_EQ(scripted.Shown.size(), shown) << "a confirmed close is not asked again";

  // The recent files and the settings went back to the settings key.
  std::unique_ptr<TSettingsStore> stored = OpenRegistryStore(ReadKeyPath(), false);
  EXPECT_EQ(ReadString(*stored, "MRUList", "File0", ""), project);
  EXPECT_TRUE(stored->SectionExists("MIDI.alias"));
}

TEST_F(ProgramExit, ARunThatKeepsItsSettingsWritesNothingBack) {
  const std::string project = WriteFile("kept.kvpj", kProjectText);
  ASSERT_TRUE(files->Load(project, true, false));
  settings.DontAskForClose = true;
  // Closing still succeeds without the write, so the key has neither the recent file nor the alias
  // section.
  exit->WriteSettings = false;
  EXPECT_TRUE(exit->RequestClose());
  std::unique_ptr<TSettingsStore> stored = OpenRegistryStore(ReadKeyPath(), false);
  EXPECT_EQ(ReadString(*stored, "MRUList", "File0", ""), "");
  EXPECT_FALSE(stored->SectionExists("MIDI.alias"));
}

TEST_F(ProgramExit, AnExternalRequestStopsProcessingAndClosesThePorts) {
  TMidiManager& ports = controller->Ports();
  const int synth = ports.FindEntry("Synth", false);
  // Opened first, so that the check below can see the shutdown close it.
  ports.OpenPort(synth, false, true);
  exit->ExternalShutdown();
  EXPECT_TRUE(exit->Confirmed());
  EXPECT_FALSE(controller->Engine()->Context().ProcessingEnabled());
  EXPECT_FALSE(ports.GetOutput(synth)->GetPort().IsOpen());
}

TEST(ShutdownRequest, OnlyTheMessageWithItsParameterAsks) {
  struct TCase {
    uint32_t Message;
    int32_t WParam;
    bool Asks;
  };
  // Both values must match in full. 0x1069A has the same low 16 bits as 0x69A and is still
  // refused.
  const TCase cases[] = {{0x69A, 0x69A, true},  {0x69A, 0, false},     {0, 0x69A, false},
                         {0x69B, 0x69A, false}, {0x69A, 0x69B, false}, {0x1069A, 0x69A, false}};
  for (const TCase& c : cases)
    EXPECT_EQ(IsShutdownRequest(c.Message, c.WParam), c.Asks) << c.Message << ", " << c.WParam;
}

}  // namespace
}  // namespace korvane::test
