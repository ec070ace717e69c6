#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace korvane::bench {

// What the probe measures: a path from the sending probe's port to the receiving probe's
// port. A forwarder may map 9c nn vv to Bc nn vv; the probe reads only the data bytes.
class TForwarder {
 public:
  virtual ~TForwarder() = default;
  virtual std::string_view Name() const = 0;
  // Returns once messages sent from `source` reach `destination`. Throws std::exception.
  virtual void Connect(const std::string& source, const std::string& destination) = 0;
  // The main thread's time while messages flow: a forwarder with a main loop serves it.
  virtual void Wait(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }
  // Whether the run measures this path under the sustained and overload loads, besides the
  // latency load.
  virtual bool UnderLoad() const { return true; }
  // What else the run did, for the report (log lines written and dropped, say); empty if
  // nothing.
  virtual std::string Notes() const { return {}; }
};

// The two ports connected to each other: the baseline.
std::unique_ptr<TForwarder> CreateDirectConnection();
// Korvane's JACK back end alone: an input handler that maps and sends in the same cycle.
std::unique_ptr<TForwarder> CreateJackPassThrough();
// The program's whole chain: back end, MIDI manager, engine walk, MIDI manager, back end.
std::unique_ptr<TForwarder> CreateKorvaneChain();
// The same with logging on: every line formatted and written to a sink as fast as a terminal
// would take it.
std::unique_ptr<TForwarder> CreateLoggingKorvaneChain();
// The same while the main thread edits the project at 100 Hz and loads a project of 100
// presets of 100 entries every second.
std::unique_ptr<TForwarder> CreateEditedKorvaneChain();
// The same whose entry answers each note with the longest system exclusive message an entry
// can send (600 bytes: F0, the note's two data bytes, filler, F7); latency load only.
std::unique_ptr<TForwarder> CreateSysexKorvaneChain();

}  // namespace korvane::bench
