/*
 * Loads a project that has a keystroke trigger while the library that watches keys cannot be
 * loaded. The hook manager is attached to the engine first, then the project is loaded, and a MIDI
 * message shows that the remaining entry still translates. The failure has to appear in the log
 * but not as an error box or a load error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/action_registration.h"
#include "actions/hook_manager.h"
#include "base/main_thread.h"
#include "engine/ini_file.h"
#include "engine/preset_handler.h"
#include "engine/trans_engine.h"
#include "platform/library_loader.h"
#include "support/fake_midi_send_target.h"
#include "support/test_log_outputs.h"

namespace korvane {
namespace {

constexpr const char* kProject =
    "[Project]\n"
    "Version=2\n"
    "[Preset.0]\n"
    "Name=Main\n"
    "Active=1\n"
    "Name0=A sends a note\n"
    "Incoming0=KAM11000KSQ10001041\n"
    "Outgoing0=MID1903C7F\n"
    "Options0=Actv01Stop00OutO00\n"
    "Name1=Volume\n"
    "Incoming1=MID1B007pp\n"
    "Outgoing1=MID1B107pp\n"
    "Options1=Actv01Stop00OutO00\n";

// A machine where the watch library is not installed: the program loads it by name, beside
// the program and then in the system's places.
TEST(KeystrokeInputWithoutTheLibrary, AProjectWithKeystrokeTriggersLoadsAndWorks) {
  if (CreateSystemLibraryLoader()->Load(TTransHookManager::kLibraryName)) {
    GTEST_SKIP() << "the watch library is installed on this machine";
  }
  RegisterAllActions();
  TMainThreadLoop loop;
  TTransEngine engine(loop);
  test::TFakeMidiSendTarget midi;
  engine.Context().MidiOut = &midi;
  test::TRecordingLog log;
  engine.Context().SetLogOutput(&log);
  const std::unique_ptr<TLibraryLoader> loader = CreateSystemLibraryLoader();
  TTransHookManager manager(loop, *loader);
  std::vector<std::string> boxes;
  manager.Watch.ShowError = [&](const std::string& text) { boxes.push_back(text); };
  // Attached before the project is loaded, so the manager is in place when the keystroke entry
  // arrives.
  manager.SetEngine(&engine);

  std::vector<std::string> errors;
  ASSERT_TRUE(engine.Project().Load(TIniFile::FromText(kProject), "keys.kvpj", true, false,
                                    [&](const std::string& error) { errors.push_back(error); }));
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(manager.Watch.LoadFailed());
  EXPECT_TRUE(boxes.empty()) << "a missing library is no reason for a message box";

  bool handled = false;
  bool swallow = false;
  // The status is the lowest byte: 0x4007B0 is B0 07 40. It matches Incoming1 with pp = 40, and
  // Outgoing1 turns it into B1 07 40, which is 0x4007B1.
  engine.MidiShortIn(0, 0x4007B0, handled, swallow);
  ASSERT_EQ(midi.Sent.size(), 1u) << "the project's other entries work";
  EXPECT_EQ(midi.Sent[0].Message, 0x4007B1u);

  test::DeliverLog(engine.Context(), loop);
  int missing = 0;
  for (const std::string& line : log.Lines)
    missing += line == "Could not load libkvkeyin.so: key input is disabled." ? 1 : 0;
  EXPECT_GE(missing, 1);
  // The log is declared after the engine and so destroyed before it; the engine must not keep its
  // address.
  engine.Context().SetLogOutput(nullptr);
  manager.SetEngine(nullptr);
}

}  // namespace
}  // namespace korvane
