/*
 * Passes work from producing threads to one worker through a fixed ring guarded by queueLock_.
 * Queue fills a slot and sets wakeUp_; Run moves items out with TakeSlot and handles them in
 * ProcessWork without holding the queue lock. Events go to the host, and actions run here or on
 * the main thread, depending on their thread level. Stop ends the worker first and only then
 * clears the ring.
 */
#include "engine/runtime_dispatcher.h"

#include <exception>
#include <optional>

#include "base/main_thread.h"
#include "engine/shared_lock.h"
#include "engine/trans_list.h"
#include "platform/thread_priority.h"

namespace korvane {

// thread_ is the last member declared, so the queue, the lock and the flags are ready before Run
// can touch them.
TRuntimeDispatcher::TRuntimeDispatcher(TSharedLock& projectLock, TMainThreadInvoker& mainThread,
                                       THost& host)
    : projectLock_(projectLock),
      mainThread_(mainThread),
      host_(host),
      queue_(std::make_unique<std::array<TSlot, kQueueSize>>()),
      thread_([this] { Run(); }) {}

TRuntimeDispatcher::~TRuntimeDispatcher() {
  Stop();
}

// fill runs under the queue lock and writes straight into the ring slot. A full ring is reported
// after this function has let go of the lock.
template <class TFill>
void TRuntimeDispatcher::Queue(TFill fill) {
  if (terminated_.load(std::memory_order_acquire)) return;
  bool full = false;
  {
    std::lock_guard lock(queueLock_);
    // Checked again under the lock: once Stop has discarded the queue, nothing may enter it.
    if (terminated_.load(std::memory_order_relaxed)) return;
    if (count_ < kQueueSize) {
      fill((*queue_)[writePos_]);
      ++count_;
      // Wraps around: after slot 199 comes slot 0.
      writePos_ = (writePos_ + 1) % kQueueSize;
    } else {
      full = true;
    }
  }
  if (full) host_.ReportError("Message queue is full!");
  wakeUp_.Set();
}

void TRuntimeDispatcher::QueueAction(const TTransExecRec& record) {
  Queue([&record](TSlot& slot) {
    slot.Type = kSlotAction;
    slot.Record = record;
    // The caller's locals may be gone when the action runs, so their values are copied.
    // Record.Locals still points to the caller's until ProcessWork redirects it.
    slot.Locals = record.Locals != nullptr ? *record.Locals : TLocals{};
    slot.Entry = TEntryRef::Share(record.Entry);
    // Empty for a preset that no project holds (then its owner keeps it alive).
    slot.Preset = record.Preset != nullptr ? record.Preset->weak_from_this().lock() : nullptr;
  });
}

void TRuntimeDispatcher::QueueEvent(const TTransEventRec& event) {
  Queue([&event](TSlot& slot) {
    slot.Type = kSlotEvent;
    slot.Event = event;
  });
}

int TRuntimeDispatcher::Count() const {
  std::lock_guard lock(queueLock_);
  return count_;
}

bool TRuntimeDispatcher::Idle() const {
  std::lock_guard lock(queueLock_);
  return count_ == 0 && !working_.load(std::memory_order_acquire);
}

void TRuntimeDispatcher::Run() {
  RaiseThreadPriority();
  while (!terminated_.load(std::memory_order_acquire)) {
    while (!terminated_.load(std::memory_order_acquire) && TakeSlot()) {
      ProcessWork();
      // Cleared only after ProcessWork has returned, so Idle stays false while an action or event
      // is running.
      working_.store(false, std::memory_order_release);
    }
    if (!terminated_.load(std::memory_order_acquire)) wakeUp_.Wait(kWakeUpTimeout);
  }
  finished_.store(true, std::memory_order_release);
}

bool TRuntimeDispatcher::TakeSlot() {
  std::lock_guard lock(queueLock_);
  if (count_ == 0) return false;
  // Moved out so that the ring slot is free for new work while this item runs.
  work_ = std::move((*queue_)[readPos_]);
  working_.store(true, std::memory_order_relaxed);
  --count_;
  readPos_ = (readPos_ + 1) % kQueueSize;
  return true;
}

void TRuntimeDispatcher::ProcessWork() {
  if (work_.Type == kSlotEvent) {
    // An exception that left the thread function would end the process, so standard ones become
    // reports and the loop goes on.
    try {
      host_.ProcessQueuedEvent(work_.Event);
    } catch (const std::exception& error) {
      host_.ReportError(error.what());
    }
    work_.Event.PresetName = std::string();
    return;
  }
  // Set only now because the address must be that of the copy in work_, not of the ring slot it
  // was moved from.
  work_.Record.Locals = &work_.Locals;
  if (work_.Entry && work_.Entry->Outgoing) {
    if (work_.Entry->Outgoing->GetThreadLevel() > 1) {
      // The wait keeps work_ untouched until the main thread has finished with it.
      mainThread_.RunOnMainAndWait([this] { RunAction(false); });
    } else {
      RunAction(true);
    }
  }
  // work_ lives on between items; without these resets it would keep the entry and preset alive
  // until the next item replaced them.
  work_.Entry.reset();
  work_.Preset.reset();
}

// On this thread the action holds the project lock and its preset's lock shared, as a walk
// does, for it reads their default ports. The main thread is the one that changes them.
void TRuntimeDispatcher::RunAction(bool onThisThread) {
  try {
    uint16_t flags = 0;
    TTransExecRec& record = work_.Record;
    if (onThisThread) {
      // The project lock is taken before the preset's, and both are released before the activity
      // is reported.
      TSharedLockGuard project(projectLock_, false);
      std::optional<TTransListGuard> preset;
      if (record.Preset != nullptr) preset.emplace(*record.Preset, false);
      work_.Entry->Execute(record, flags);
    } else {
      work_.Entry->Execute(record, flags);
    }
    host_.ReportActivity(flags);
  } catch (const std::exception& error) {
    host_.ReportError(error.what());
  }
}

void TRuntimeDispatcher::Stop() {
  if (stopped_) return;
  stopped_ = true;
  terminated_.store(true, std::memory_order_release);
  wakeUp_.Set();
  // The worker may be waiting for the main thread inside RunOnMainAndWait. Joining without serving
  // those calls would leave both threads waiting for each other.
  mainThread_.ServeUntil([this] { return finished_.load(std::memory_order_acquire); });
  thread_.join();
  Discard();
}

void TRuntimeDispatcher::Discard() {
  std::lock_guard lock(queueLock_);
  // The slots last as long as the dispatcher, so the references in them must be dropped one by
  // one.
  for (; count_ > 0; --count_) {
    TSlot& slot = (*queue_)[readPos_];
    slot.Entry.reset();
    slot.Preset.reset();
    slot.Event.PresetName = std::string();
    readPos_ = (readPos_ + 1) % kQueueSize;
  }
}

}  // namespace korvane
