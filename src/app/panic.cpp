/*
 * Silences the MIDI outputs and holds processing until the next call. Toggle chooses between Start
 * and Resume by active_. Start switches engine and timers off before it sends anything, so that
 * they add no new notes behind the sweep; Resume brings them back in the opposite order.
 */
#include "app/panic.h"

#include <thread>

#include "engine/timer_manager.h"
#include "engine/trans_engine.h"
#include "midi/midi_manager.h"

namespace korvane {

namespace {

constexpr int kChannels = 16;
constexpr int kNotes = 128;
constexpr uint32_t kNoteOn = 0x90;
constexpr uint32_t kControlChange = 0xB0;
constexpr uint32_t kAllSoundOff = 0x78;
constexpr uint32_t kAllNotesOff = 0x7B;

uint32_t ShortMessage(uint32_t status, uint32_t data1, uint32_t data2) {
  // The status goes in the lowest byte: 0x90 with note 60 and velocity 0 gives 0x003C90.
  return status | (data1 << 8) | (data2 << 16);
}

void Tell(const TPanic::TStatus& status, const std::string& text) {
  if (status) status(text);
}

}  // namespace

std::string PanicProgressText(int percent) {
  return "Panic: " + std::to_string(percent) + "%";
}

int PanicPercent(int channelsDone) {
  const int scaled = channelsDone * 100;
  const int whole = scaled / kChannels;
  const int rest = scaled % kChannels;
  // Two channels give 200 / 16 = 12 rest 8, a tie that stays at the even 12; six give 37 rest 8, a
  // tie that goes up to 38.
  const bool up = rest * 2 > kChannels || (rest * 2 == kChannels && whole % 2 == 1);
  return up ? whole + 1 : whole;
}

void TPanic::Toggle(const TStatus& status, std::chrono::milliseconds pause) {
  if (active_) {
    Resume(status);
  } else {
    Start(status, pause);
  }
}

void TPanic::Start(const TStatus& status, std::chrono::milliseconds pause) {
  // Set before the sweep, so that a status callback asking Active already sees the panic state.
  active_ = true;
  if (engine_ != nullptr) engine_->Running = false;
  if (timers_ != nullptr) {
    timers_->StopAll();
    timers_->Pause();
  }
  Tell(status, PanicProgressText(0));
  for (int channel = 0; channel < kChannels; ++channel) {
    // A note on with velocity 0 is the note off every device understands.
    for (uint32_t note = 0; note < kNotes; ++note)
      ports_.SendToAllOutputs(ShortMessage(kNoteOn + channel, note, 0));
    ports_.SendToAllOutputs(ShortMessage(kControlChange + channel, kAllSoundOff, 0));
    ports_.SendToAllOutputs(ShortMessage(kControlChange + channel, kAllNotesOff, 0));
    Tell(status, PanicProgressText(PanicPercent(channel + 1)));
    // The last channel gets its pause too, so the default of 150 ms blocks the caller for at least
    // 2.4 seconds.
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
  }
  Tell(status, kPanicDoneText);
}

void TPanic::Resume(const TStatus& status) {
  if (timers_ != nullptr) timers_->Resume();
  if (engine_ != nullptr) engine_->Running = true;
  active_ = false;
  Tell(status, kPanicResumedText);
}

}  // namespace korvane
