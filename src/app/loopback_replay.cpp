/*
 * Feeds recorded events into the loopback inputs one at a time and prints what the outputs sent.
 * The driving loop waits for NextDue, calls InjectNext, and waits for Settled before going on.
 */
#include "app/loopback_replay.h"

#include <fstream>

#include "app/kv_high_level.h"
#include "app/message_severity.h"
#include "base/errors.h"
#include "base/text_helpers.h"
#include "engine/runtime_dispatcher.h"
#include "engine/trans_engine.h"
#include "platform/loopback/loopback_midi_system.h"

namespace korvane {

std::optional<std::vector<TReplayEvent>> ReadReplayFile(const std::string& file,
                                                        std::ostream& err) {
  std::ifstream in(file);
  if (!in) {
    err << "Cannot read the events file " << file << '\n';
    return std::nullopt;
  }
  try {
    return ReadReplayEvents(in);
  } catch (const EReadError& error) {
    err << file << ": " << error.what() << '\n';
    return std::nullopt;
  }
}

std::optional<std::chrono::milliseconds> TLoopbackReplay::NextDue() const {
  // InjectNext has no such test, so it may be called only while this returns a time.
  if (next_ == events_.size()) return std::nullopt;
  return std::chrono::milliseconds(events_[next_].TimeMs);
}

void TLoopbackReplay::InjectNext() {
  const TReplayEvent& event = events_[next_++];
  // The position has already moved on, so an event that no input takes is reported and not tried
  // again.
  if (!loopback_.Inject(event.Device, event.Bytes))
    controller_.Message("Nothing took the event for " + event.Device, kDetail);
}

bool TLoopbackReplay::Settled() const {
  TTransEngine* engine = controller_.Engine();
  // Without an engine nothing can be pending, so a loop does not wait in vain after Shutdown.
  return engine == nullptr || engine->Dispatcher().Idle();
}

void PrintLoopbackSent(TLoopbackMidiSystem& loopback, std::ostream& out) {
  for (const TLoopbackMidiSystem::TSentMessage& message : loopback.TakeAllSent())
    out << message.Output << ": " << HexBytes(message.Bytes.data(), message.Bytes.size()) << '\n';
  out.flush();
}

}  // namespace korvane
