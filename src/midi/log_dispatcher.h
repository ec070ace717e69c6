#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <thread>

#include "base/log_output.h"
#include "platform/midi_message_ring.h"

namespace korvane {

class TMainThreadInvoker;

// Takes log lines from any thread into a fixed lock-free ring and hands them, one at a time
// and in order, to a handler on the main thread; its thread waits for each delivery. When the
// ring is full, new lines are dropped and counted until the main thread catches up; once the
// ring has drained, "n log lines dropped" says how many were lost.
class TLogDispatcher {
 public:
  static constexpr int kSlotCount = 2000;
  // Longer lines are cut.
  static constexpr size_t kMaxLineLength = 99;

  // Starts the thread. `onLine` may be none: lines are then counted off undelivered.
  TLogDispatcher(TMainThreadInvoker& mainThread, TLogOutput* onLine);
  // Main thread: ends the thread, serving a delivery that waits for the main thread meanwhile.
  // Lines not delivered yet are dropped; the handler is not called any more.
  ~TLogDispatcher();
  TLogDispatcher(const TLogDispatcher&) = delete;
  TLogDispatcher& operator=(const TLogDispatcher&) = delete;

  // Any thread, real-time paths included: takes no lock, allocates nothing and never waits.
  void LogLine(std::string_view text);
  // Main thread; takes effect from the next delivery.
  void SetOnLine(TLogOutput* onLine);
  // Lines queued and not yet delivered; a line counts until its handler has returned.
  int Queued() const;
  // Any thread: whether a line logged now would be kept; when not, the line that the caller
  // will not log counts as dropped.
  bool RoomForLine() const;

 private:
  void Run();
  void Deliver(std::string_view line);
  void WakeUp();

  TMainThreadInvoker& mainThread_;
  std::atomic<TLogOutput*> onLine_;
  TMidiMessageRing ring_;
  // Reserved by a writer before it pushes, so that the ring takes kSlotCount lines of any
  // length.
  std::atomic<int> queued_{0};
  mutable std::atomic<uint64_t> dropped_{0};
  std::atomic<int> pending_{0};  // set by writers, waited on by the thread
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace korvane
