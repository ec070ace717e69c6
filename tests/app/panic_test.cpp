/*
 * Checks the panic switch from its progress texts down to the bytes sent. One Toggle silences the
 * open outputs, pauses the timers and stops the engine, and the next one resumes. A loopback MIDI
 * back end records what each port sent, and a manual timer keeps real time out of it.
 */
#include "app/panic.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/timer_manager.h"
#include "engine/trans_engine.h"
#include "midi/midi_manager.h"
#include "platform/fake/manual_mm_timer.h"

#include "controller_fixture.h"

namespace korvane::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Each channel adds 6.25 percent, and halves go to the even neighbour: 2 channels give 12.5 and so
// 12, while 6 give 37.5 and so 38.
TEST(PanicPercent, SixteenStepsRoundedHalfToEven) {
  std::vector<int> percents;
  for (int channels = 1; channels <= 16; ++channels)
    percents.push_back(PanicPercent(channels));
  EXPECT_EQ(percents,
            (std::vector<int>{6, 12, 19, 25, 31, 38, 44, 50, 56, 62, 69, 75, 81, 88, 94, 100}));
  EXPECT_EQ(PanicProgressText(19), "Panic: 19%");
}

class PanicOverLoopback : public ControllerTest {};

// Panic silences every channel of every open output, stops and pauses the timers and switches
// processing off; the second Panic undoes it.
TEST_F(PanicOverLoopback, NotesOffOnEveryChannelOfEveryOpenOutputThenResume) {
  TKVHighLevel& kv = Make();
  kv.Start();
  TMidiManager& ports = kv.Ports();
  ports.OpenPort(ports.FindEntry("Synth", false), false, true);
  ports.OpenPort(ports.FindEntry("Drums", false), false, true);
  // Opened and closed again, so that Drums is a known output that is not open when the panic
  // comes.
  ports.ClosePort(ports.FindEntry("Drums", false), false, true);
  TTTManager timers(std::make_unique<TManualMMTimer>());
  timers.StartCallbackTimer(
      "pulse", 10, [](const std::string&) {}, 0, 10);
  ASSERT_EQ(timers.Cleanup(), 1);

  TPanic panic(kv.Engine(), &timers, ports);
  std::vector<std::string> shown;
  const auto show = [&shown](const std::string& text) { shown.push_back(text); };
  panic.Toggle(show, std::chrono::milliseconds(0));

  EXPECT_TRUE(panic.Active());
  EXPECT_FALSE(kv.Engine()->Running);
  EXPECT_TRUE(timers.Paused());
  EXPECT_EQ(timers.Cleanup(), 0);
  // One text for 0%, one for each of the 16 channels and the closing prompt, so index 16 is the
  // last channel.
  ASSERT_EQ(shown.size(), 18u);
  EXPECT_EQ(shown.front(), "Panic: 0%");
  EXPECT_EQ(shown[16], "Panic: 100%");
  EXPECT_EQ(shown.back(), "Press Stop again to resume operation.");

  const std::vector<Bytes> sent = midi->TakeSent("Synth");
  // Each channel takes 130 messages, 128 notes and two controllers, so channel 1 starts at index
  // 130. In MIDI a note-on with velocity 0 counts as a note-off.
  ASSERT_EQ(sent.size(), 16u * 130u);
  for (uint8_t channel = 0; channel < 16; ++channel) {
    const size_t first = channel * 130u;
    for (uint8_t note = 0; note < 128; ++note)
      ASSERT_EQ(sent[first + note], (Bytes{static_cast<uint8_t>(0x90 + channel), note, 0}));
    EXPECT_EQ(sent[first + 128], (Bytes{static_cast<uint8_t>(0xB0 + channel), 0x78, 0}));
    EXPECT_EQ(sent[first + 129], (Bytes{static_cast<uint8_t>(0xB0 + channel), 0x7B, 0}));
  }
  EXPECT_TRUE(midi->TakeSent("Drums").empty()) << "a closed output is left alone";

  panic.Toggle(show, std::chrono::milliseconds(0));
  EXPECT_FALSE(panic.Active());
  EXPECT_TRUE(kv.Engine()->Running);
  EXPECT_FALSE(timers.Paused());
  EXPECT_EQ(shown.back(), "Resuming normal operation.");
  // TakeSent emptied the record earlier, so this shows that resuming sends nothing.
  EXPECT_TRUE(midi->TakeSent("Synth").empty());
}

}  // namespace
}  // namespace korvane::test
