#pragma once

#include <memory>
#include <string_view>

#include "base/log_output.h"
#include "midi/log_dispatcher.h"

namespace korvane {

class TMainThreadInvoker;

// The log of an execution context, alive only while a handler is set: its dispatcher thread
// and queue exist for exactly that long.
//
// Destruction (main thread) returns once the dispatcher thread has ended, even when a delivery
// was waiting for the main thread; lines not delivered by then are dropped, and the handler is
// not called from then on.
class TLogger {
 public:
  // Main thread.
  TLogger(TMainThreadInvoker& mainThread, TLogOutput* handler)
      : dispatcher_(std::make_unique<TLogDispatcher>(mainThread, handler)) {}

  // Main thread.
  void SetLogHandler(TLogOutput* handler) { dispatcher_->SetOnLine(handler); }
  // Any thread; see TLogDispatcher::LogLine.
  void LogLine(std::string_view text) { dispatcher_->LogLine(text); }
  int Queued() const { return dispatcher_->Queued(); }
  // Any thread; see TLogDispatcher::RoomForLine.
  bool RoomForLine() const { return dispatcher_->RoomForLine(); }

 private:
  std::unique_ptr<TLogDispatcher> dispatcher_;
};

}  // namespace korvane
