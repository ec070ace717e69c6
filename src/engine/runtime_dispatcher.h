#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/auto_reset_event.h"
#include "engine/event_records.h"
#include "engine/trans_msg.h"

namespace korvane {

class TGlobalTranslateParams;
class TMainThreadInvoker;
class TSharedLock;
class TTransList;

// A worker thread at the highest priority with a fixed ring of queued work: outgoing actions
// that may not run on the thread whose event triggered them, and the special events. Actions
// of thread level 2 and 3 are handed on to the main thread, and the dispatcher waits for them.
//
// A queued action holds a counted reference to its entry and a shared one to its preset, so
// both stay valid until it has run (or has been discarded), whatever the GUI does meanwhile.
class TRuntimeDispatcher {
 public:
  static constexpr int kQueueSize = 200;
  static constexpr std::chrono::milliseconds kWakeUpTimeout{1000};

  // What the dispatcher asks of its engine.
  class THost {
   public:
    virtual ~THost() = default;
    // Dispatcher thread: processes a queued event and reports its activity.
    virtual void ProcessQueuedEvent(TTransEventRec& event) = 0;
    // Dispatcher or main thread: reports the activity of a queued action that has run.
    virtual void ReportActivity(uint16_t flags) = 0;
    // Any thread: to the application's error output.
    virtual void ReportError(const std::string& message) = 0;
  };

  // Starts the thread. Actions that run on it hold `projectLock` shared, as walks do.
  TRuntimeDispatcher(TSharedLock& projectLock, TMainThreadInvoker& mainThread, THost& host);
  ~TRuntimeDispatcher();
  TRuntimeDispatcher(const TRuntimeDispatcher&) = delete;
  TRuntimeDispatcher& operator=(const TRuntimeDispatcher&) = delete;

  // Any thread. The entry, the preset and the locals are taken along; a full queue drops the
  // action and reports "Message queue is full!". Allocates nothing but that report. Nothing
  // happens once the dispatcher has been stopped.
  void QueueAction(const TTransExecRec& record);
  // As QueueAction; copies the event with its preset name.
  void QueueEvent(const TTransEventRec& event);

  // Main thread: ends the thread, serving its hand-overs to the main thread meanwhile, then
  // discards what is still queued. Later calls do nothing.
  void Stop();

  // The queue lock, re-entrant for the thread that holds it. Taken by LockProject: while a
  // project change runs, nothing leaves the queue.
  void LockQueue() { queueLock_.lock(); }
  void UnlockQueue() { queueLock_.unlock(); }

  // Items waiting in the queue.
  int Count() const;
  // Nothing waits in the queue and nothing taken from it is still running (an action handed
  // to the main thread included).
  bool Idle() const;

 private:
  enum TSlotType : uint8_t { kSlotAction = 0, kSlotEvent = 1 };

  struct TSlot {
    TSlotType Type = kSlotAction;
    TTransExecRec Record;
    TLocals Locals{};
    TEntryRef Entry;
    std::shared_ptr<TTransList> Preset;
    TTransEventRec Event;
  };

  template <class TFill>
  void Queue(TFill fill);
  void Run();
  bool TakeSlot();
  void ProcessWork();
  void RunAction(bool onThisThread);
  void Discard();

  TSharedLock& projectLock_;
  TMainThreadInvoker& mainThread_;
  THost& host_;
  std::unique_ptr<std::array<TSlot, kQueueSize>> queue_;
  int readPos_ = 0;
  int writePos_ = 0;
  int count_ = 0;
  mutable std::recursive_mutex queueLock_;
  TAutoResetEvent wakeUp_;
  // Touched by the dispatcher thread only.
  TSlot work_;
  // Set under the queue lock when work is taken, so that Idle never sees it in between.
  std::atomic<bool> working_{false};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace korvane
