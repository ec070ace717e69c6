#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/replay_events.h"

namespace korvane {

class TKVHighLevel;
class TLoopbackMidiSystem;

// The events file of a replay; none after the fault was written to `err`.
std::optional<std::vector<TReplayEvent>> ReadReplayFile(const std::string& file, std::ostream& err);

// A replay's events injected into the run's loopback inputs one after the other, whatever loop
// drives it. The loop waits for the engine to settle after each event, so that a busy machine
// cannot let an event overtake what the one before it set off (a preset switched on the main
// thread, say). Main thread.
class TLoopbackReplay {
 public:
  TLoopbackReplay(std::vector<TReplayEvent> events, TLoopbackMidiSystem& loopback,
                  TKVHighLevel& controller)
      : events_(std::move(events)), loopback_(loopback), controller_(controller) {}

  // When the next event is due, from the start; none after the last.
  std::optional<std::chrono::milliseconds> NextDue() const;
  void InjectNext();
  // The engine has finished with the events: nothing is queued for or running on its
  // dispatcher. Work it posted to the main thread may still wait there.
  bool Settled() const;

 private:
  std::vector<TReplayEvent> events_;
  size_t next_ = 0;
  TLoopbackMidiSystem& loopback_;
  TKVHighLevel& controller_;
};

// One line per message sent through the loopback outputs since the last call, in the order
// sent across them.
void PrintLoopbackSent(TLoopbackMidiSystem& loopback, std::ostream& out);

}  // namespace korvane
