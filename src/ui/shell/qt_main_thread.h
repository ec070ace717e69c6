#pragma once

#include <QObject>
#include <atomic>
#include <functional>

#include "base/main_thread.h"

namespace korvane {

// The main-thread invoker of the GUI: calls from any thread run on the Qt GUI thread, in the
// order they were handed over. A call is queued first and Qt's event loop is then woken once
// for everything queued until it serves the queue (one coalesced queued invocation), so a
// flood of calls costs the event loop one event. ServeUntil serves the queue itself and never
// runs Qt's event loop: the main thread waits there for a worker that may itself be waiting
// for the main thread, and must not run arbitrary GUI events meanwhile.
//
// Construct it on the GUI thread, after the QApplication.
class TQtMainThread final : public TMainThreadLoop {
 public:
  TQtMainThread();
  ~TQtMainThread() override;

  // Any thread; not for real-time paths (the queue has a lock).
  void Post(std::function<void()> call) override;
  // Post and a wait; at once on the main thread. What the call throws is thrown here.
  void RunOnMainAndWait(const std::function<void()>& call) override;

 private:
  void Wake();

  // The context of the queued invocations: a wake-up queued when this object goes is dropped
  // with it.
  QObject receiver_;
  std::atomic<bool> wakeQueued_{false};
};

}  // namespace korvane
