#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/event_records.h"
#include "engine/preset_handler.h"
#include "engine/runtime_dispatcher.h"
#include "engine/shared_lock.h"
#include "engine/translate_params.h"

namespace korvane {

class TMainThreadInvoker;
class TTransTimerManager;

// Runs every incoming event (MIDI, timer firings, preset activation, special events) through
// the active presets of the project and their entries, runs or queues the outgoing actions of
// the entries that match, and reports an activity word per event.
//
// Locking:
//  - ProjectLock is held shared for the whole of one event (walk, OnEvent and the activity
//    report); LockProject takes it exclusively and then the dispatcher's queue lock, both
//    re-entrant for the holding thread. So a walk never sees the preset list in the middle of
//    a change, nor a destroyed preset, and the order project lock, queue lock, preset lock is
//    the same for walks (which queue under their preset lock) and for changes.
//  - A walk never waits for the main thread: actions that need it are always queued, and the
//    dispatcher waits for the main thread holding no lock. So a main thread waiting for the
//    project lock waits only for walks that end by themselves.
//  - The timer manager fires under its own lock, which a walk may take in turn (a timer action
//    run on the dispatcher). Timer walks therefore take their shared locks ahead of waiting
//    writers (TSharedLockPriority); and the project lock is never held exclusively while the
//    timer manager is called.
//  - Queued actions keep their entry and their preset alive; they run on the dispatcher under
//    the same shared locks as a walk, or on the main thread, which is the thread that changes
//    the project, without them.
class TTransEngine : private TRuntimeDispatcher::THost {
 public:
  // On the thread that processed the event, with the project lock held shared: it must not
  // change the project.
  using TEventHandler = std::function<void(TTransEngine& engine, const TTransEventRec& event)>;
  // Any thread.
  using TErrorOutput = std::function<void(const std::string& message)>;

  // `timers`, when given, delivers its firings to TimerFired and stops its timers when the
  // project starts; it must outlive the engine.
  explicit TTransEngine(TMainThreadInvoker& mainThread, TTransTimerManager* timers = nullptr);
  ~TTransEngine() override;
  TTransEngine(const TTransEngine&) = delete;
  TTransEngine& operator=(const TTransEngine&) = delete;

  TPresetHandler& Project() { return *project_; }
  TGlobalTranslateParams& Context() { return *context_; }
  TRuntimeDispatcher& Dispatcher() { return *dispatcher_; }

  void LockProject();
  void UnlockProject();

  // These wait until no event is being processed.
  void SetActivityHandler(TGlobalTranslateParams::TActivityHandler handler);
  void SetOnEvent(TEventHandler handler);
  // Receives the errors of queued work and "Message queue is full!"; the application shows
  // them as errors.
  void SetErrorOutput(TErrorOutput output);
  void ReportError(const std::string& message) override;

  void ProcessEvent(TTransEventRec& event, uint16_t& flags);
  void ProcessEventAndReport(TTransEventRec& event);

  // MIDI input thread. `swallow` comes in false and goes out true when an entry consumed the
  // message, so that it is not forwarded to MIDI Thru. The short path allocates nothing.
  void MidiShortIn(int32_t port, uint32_t message, bool& handled, bool& swallow);
  void MidiLongIn(int32_t port, const uint8_t* data, int32_t length, bool& handled, bool& swallow);
  // Timer thread.
  void TimerFired(int32_t timerId);
  // Main thread: a key transition from the keystroke input.
  void KeyIn(const TKeyStrokeInfo& key);
  // The thread that switched the preset; index -1 when it is no longer in the project.
  void PresetActivation(TTransList& preset, int index);
  // Queued: 0 processing disabled, 1 enabled, 2 project opened.
  void SpecialEvent(int32_t param);
  void ProjectStarted() { SpecialEvent(2); }
  // A message was forwarded to MIDI Thru.
  void ThruSent();

  // While false (panic) every event is ignored.
  std::atomic<bool> Running{true};

 private:
  void ProcessQueuedEvent(TTransEventRec& event) override { ProcessEventAndReport(event); }
  void ReportActivity(uint16_t flags) override;
  void MidiIn(TTransEventRec& event, bool& handled, bool& swallow);
  void Report(uint16_t flags);

  TSharedLock projectLock_;
  std::unique_ptr<TGlobalTranslateParams> context_;
  std::unique_ptr<TPresetHandler> project_;
  std::unique_ptr<TRuntimeDispatcher> dispatcher_;
  TTransTimerManager* timers_;
  TEventHandler onEvent_;
  std::mutex errorLock_;
  TErrorOutput errorOutput_;
};

}  // namespace korvane
