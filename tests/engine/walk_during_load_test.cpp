/*
 * Checks that a note arriving while a project loads is answered at once, and by the project that
 * was there before. The load's error callback serves as the hook: it starts a second thread that
 * sends the note, then holds the load until that thread signals or patience runs out. Once the
 * load has returned, the same note must get the new project's answer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "base/auto_reset_event.h"
#include "base/main_thread.h"
#include "engine/action_registry.h"
#include "engine/ini_file.h"
#include "engine/trans_engine.h"
#include "engine/trans_list.h"
#include "engine_test_support.h"
#include "support/patience.h"

namespace korvane {
namespace {

// The first MIDI byte sits in the lowest bits, so this is 90 3C 60. The incoming pattern
// "MID190pp60" puts 3C into pp, and the outgoing "MID1B001pp" then yields B0 01 3C, which is the
// old answer. The new project differs only in the middle byte, 02.
constexpr uint32_t kNoteOn = 0x603C90;
constexpr uint32_t kOldAnswer = 0x3C01B0;
constexpr uint32_t kNewAnswer = 0x3C02B0;

// Many presets, and in the middle of them an entry whose problem the load reports while it
// parses: the test holds the load there.
std::string LargeProjectText() {
  std::string text = "[Project]\r\nVersion=2\r\n";
  for (int p = 0; p < 40; ++p) {
    text += "[Preset." + std::to_string(p) + "]\r\nName=P" + std::to_string(p) +
            "\r\nActive=" + (p == 0 ? "1" : "0") + "\r\n";
    for (int e = 0; e < 50; ++e) {
      const std::string n = std::to_string(e);
      const bool broken = p == 20 && e == 25;
      text += "Name" + n + "=e" + n + "\r\nIncoming" + n + "=" +
              (broken ? "Zzz9abc" : "MID190pp60") + "\r\nOutgoing" + n + "=MID1B002pp\r\n";
    }
  }
  return text;
}

TEST(WalkDuringLoad, MidiIsTranslatedByTheOldProjectWhileTheNewOneIsParsed) {
  RegisterEngineActions();
  test::TCountingMidiTarget midiOut;
  TMainThreadLoop loop;
  TTransEngine engine(loop);
  engine.Context().MidiOut = &midiOut;
  TTransList& old = engine.Project().NewPreset();
  old.Name = "Old";
  old.Active = true;
  TEntryRef entry = TEntryRef::Make("MID190pp60", nullptr, "", "MID1B001pp");
  entry->Name = "answer";
  old.Add(std::move(entry));

  TAutoResetEvent walked;
  std::thread walker;
  uint32_t answerDuringLoad = 0;
  bool walkEndedDuringLoad = false;
  auto onError = [&](const std::string&) {
    // Only the first reported problem starts a walk: assigning to a thread that is still joinable
    // would end the program.
    if (walker.joinable()) return;
    walker = std::thread([&] {
      bool handled = false;
      bool swallow = false;
      engine.MidiShortIn(0, kNoteOn, handled, swallow);
      walked.Set();
    });
    // The load stays here until the walk has ended: a walk that waited for the load would
    // never end.
    walkEndedDuringLoad =
        walked.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(test::kPatience));
    // Read while the load is still held here, so the new project cannot have supplied this answer.
    answerDuringLoad = midiOut.Last;
  };
  EXPECT_TRUE(engine.Project().Load(TIniFile::FromText(LargeProjectText()), "large.kvpj", true,
                                    false, onError));
  // Must come before the join, which throws if no thread was ever started.
  ASSERT_TRUE(walker.joinable()) << "the load reported the broken entry";
  walker.join();
  EXPECT_TRUE(walkEndedDuringLoad);
  EXPECT_EQ(answerDuringLoad, kOldAnswer);

  // Exactly 40 presets means that "Old" was replaced rather than kept beside the loaded ones.
  ASSERT_EQ(engine.Project().Count(), 40);
  bool handled = false;
  bool swallow = false;
  engine.MidiShortIn(0, kNoteOn, handled, swallow);
  EXPECT_EQ(midiOut.Last, kNewAnswer);
}

}  // namespace
}  // namespace korvane
