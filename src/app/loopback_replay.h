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

// A replay's events injected into the run's loopback inputs as they fall due, whatever loop
// drives it. Main thread.
class TLoopbackReplay {
 public:
  TLoopbackReplay(std::vector<TReplayEvent> events, TLoopbackMidiSystem& loopback,
                  TKVHighLevel& controller)
      : events_(std::move(events)), loopback_(loopback), controller_(controller) {}

  // Injects every event not injected yet that is due `elapsed` after the start; returns when
  // the next one is due, none after the last.
  std::optional<std::chrono::milliseconds> InjectDue(std::chrono::milliseconds elapsed);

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
