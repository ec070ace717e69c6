#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "base/auto_reset_event.h"
#include "base/log_output.h"

namespace korvane {

class TMainThreadInvoker;

// Takes log lines from any thread into a fixed ring and hands them, one at a time and in
// order, to a handler on the main thread; its thread waits for each delivery. When the ring is
// full, new lines are dropped until the main thread catches up.
class TLogDispatcher {
 public:
  static constexpr int kSlotCount = 2000;
  // Longer lines are cut.
  static constexpr size_t kMaxLineLength = 99;
  static constexpr std::chrono::milliseconds kWakeUpTimeout{1000};

  // Starts the thread. `onLine` may be none: lines are then counted off undelivered.
  TLogDispatcher(TMainThreadInvoker& mainThread, TLogOutput* onLine);
  // Main thread: ends the thread, serving a delivery that waits for the main thread meanwhile.
  // Lines not delivered yet are dropped; the handler is not called any more.
  ~TLogDispatcher();
  TLogDispatcher(const TLogDispatcher&) = delete;
  TLogDispatcher& operator=(const TLogDispatcher&) = delete;

  // Any thread, real-time paths included: holds the lock only to copy the line, allocates
  // nothing and never waits for the main thread.
  void LogLine(std::string_view text);
  // Main thread; takes effect from the next delivery.
  void SetOnLine(TLogOutput* onLine);
  // Lines queued and not yet delivered; a line counts until its handler has returned.
  int Queued() const;

 private:
  struct TSlot {
    uint8_t Length = 0;
    char Text[kMaxLineLength];
  };

  void Run();
  const TSlot* NextLine();
  void CountOff();
  void Deliver(const TSlot& slot);

  TMainThreadInvoker& mainThread_;
  std::atomic<TLogOutput*> onLine_;
  std::unique_ptr<std::array<TSlot, kSlotCount>> slots_;
  mutable std::mutex lock_;
  int writeIndex_ = 0;
  int readIndex_ = 0;
  int queued_ = 0;
  TAutoResetEvent event_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace korvane
