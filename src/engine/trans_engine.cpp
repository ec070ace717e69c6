/*
 * Carries events from MIDI input, timers, keystrokes and preset changes through the project's
 * entries. Each source fills an event record for ProcessEvent, which walks presets and entries in
 * order under the project lock; a matching entry runs its rules, then its outgoing action, at once
 * or through the dispatcher. Replacing a handler takes that lock exclusively, together with the
 * dispatcher's queue. Activity flags gathered on the way are reported after the walk.
 */
#include "engine/trans_engine.h"

#include <exception>
#include <utility>

#include "base/activity_flags.h"
#include "base/midi_message_length.h"
#include "engine/rules_run.h"
#include "engine/timer_manager.h"
#include "engine/trans_list.h"

namespace korvane {

namespace {

enum class TWalkEnd : uint8_t { kWalkOn, kStopped, kAborted };

constexpr uint8_t kMidiClock = 0xF8;
constexpr uint8_t kActiveSensing = 0xFE;

// An inactive preset sees only its own deactivation.
bool Walks(const TTransList& preset, const TTransEventRec& event) {
  // The flag is already off when a deactivation is announced, so without the second test the
  // preset would miss its own.
  return preset.Active.load(std::memory_order_relaxed) ||
         (event.Kind == kKindPresetChange && event.Param == 0 &&
          event.ChangedPresetIndex == event.PresetIndex);
}

TWalkEnd WalkPreset(TTransList& preset, TTransEventRec& event, uint16_t& flags,
                    TRuntimeDispatcher& dispatcher) {
  if (!Walks(preset, event)) return TWalkEnd::kWalkOn;
  event.Preset = &preset;
  TTransListGuard guard(preset, false);
  const int count = preset.CountLocked();
  for (int i = 0; i < count; ++i) {
    TTransMsg* entry = preset.GetLocked(i);
    event.EntryIndex = i;
    if (!entry->Match(event, flags)) continue;
    if (entry->HasRules()) {
      TRulesResult result = Run(*entry->Rules, event);
      if (result == TRulesResult::kAbortEvent) return TWalkEnd::kAborted;
      // This also passes over the Stop test below, so an entry whose rules skip the action does
      // not end the walk.
      if (result == TRulesResult::kSkipOutgoing) continue;
    }
    TGlobalTranslateParams& context = *event.Context;
    // An enable action still runs while processing is off, or no entry could switch it on again.
    if (entry->HasOutgoing() &&
        (context.ProcessingEnabled() || entry->Outgoing->GetKind() == kKindEnable)) {
      TTransExecRec record{&context, i, entry, event.PresetIndex, &preset, &event.Locals};
      // A timer action has thread level 1: it is queued for an event of source level 0 but runs at
      // once for a keystroke, which has level 2.
      if (event.SourceLevel < entry->Outgoing->GetThreadLevel()) {
        dispatcher.QueueAction(record);
      } else {
        entry->Execute(record, flags);
      }
    }
    if (entry->Stop.load(std::memory_order_relaxed)) return TWalkEnd::kStopped;
  }
  return TWalkEnd::kWalkOn;
}

void WalkProject(TPresetHandler& project, TTransEventRec& event, uint16_t& flags,
                 TRuntimeDispatcher& dispatcher) {
  if (event.Kind == kKindMidi && event.Data != nullptr && event.DataLength > 0) {
    if (event.Data[0] == kMidiClock) flags |= kActivityMidiClock;
    if (event.Data[0] == kActiveSensing) flags |= kActivityActiveSensing;
  }
  flags |= IncomingActivity(event.Kind);
  const int count = project.Count();
  for (int i = 0; i < count; ++i) {
    // Walks compares this with the index of the changed preset, so it must be set before the
    // preset is entered.
    event.PresetIndex = i;
    if (WalkPreset(*project.Get(i), event, flags, dispatcher) != TWalkEnd::kWalkOn) return;
  }
}

}  // namespace

TTransEngine::TTransEngine(TMainThreadInvoker& mainThread, TTransTimerManager* timers)
    : context_(std::make_unique<TGlobalTranslateParams>()), timers_(timers) {
  context_->OnEnabledChanged = [this](TGlobalTranslateParams& context) {
    SpecialEvent(context.ProcessingEnabled() ? 1 : 0);
  };
  project_ = std::make_unique<TPresetHandler>(
      *context_, TPresetHandler::TEngineCallbacks{
                     [this] { LockProject(); },
                     [this] { UnlockProject(); },
                     [this](TTransList& preset, int index) { PresetActivation(preset, index); },
                     [this] { ProjectStarted(); },
                 });
  context_->Project = project_.get();
  context_->Engine = this;
  context_->MainThread = &mainThread;
  THost& host = *this;
  dispatcher_ = std::make_unique<TRuntimeDispatcher>(projectLock_, mainThread, host);
  if (timers_ != nullptr) {
    timers_->SetOnFire([this](TTransTimerManager&, int32_t id) { TimerFired(id); });
    project_->StopTimers = [timers] { timers->StopAll(); };
  }
  context_->PresetCommandHandler = [this](const TTransAction*, int kind, int index,
                                          const std::string& name) {
    project_->PresetCommand(kind, index, name);
  };
}

// The dispatcher ends before the project goes: a queued action reads the project it came
// from (its default ports).
TTransEngine::~TTransEngine() {
  context_->PresetCommandHandler = nullptr;
  context_->OnEnabledChanged = nullptr;
  if (timers_ != nullptr) {
    // With TTTManager this waits for a running Tick, so no firing is still inside the engine when
    // the next steps take it apart.
    timers_->SetOnFire(nullptr);
    timers_->StopAll();
  }
  dispatcher_->Stop();
  project_->OnPresetActivation = nullptr;
  project_->OnProjectStarted = nullptr;
  project_.reset();
  context_->Project = nullptr;
  // Kept, though stopped, until the project is gone, because the project's lock callbacks reach
  // the dispatcher's queue through LockProject.
  dispatcher_.reset();
}

// The project lock comes first and the queue second, and UnlockProject undoes them in reverse;
// each call needs its counterpart.
void TTransEngine::LockProject() {
  projectLock_.LockExclusive();
  dispatcher_->LockQueue();
}

void TTransEngine::UnlockProject() {
  dispatcher_->UnlockQueue();
  projectLock_.UnlockExclusive();
}

// Events call the handler while holding the project lock, so under the exclusive lock no thread is
// inside the old handler when it is replaced.
void TTransEngine::SetActivityHandler(TGlobalTranslateParams::TActivityHandler handler) {
  LockProject();
  context_->OnActivity = std::move(handler);
  UnlockProject();
}

void TTransEngine::SetOnEvent(TEventHandler handler) {
  LockProject();
  onEvent_ = std::move(handler);
  UnlockProject();
}

void TTransEngine::SetErrorOutput(TErrorOutput output) {
  std::lock_guard lock(errorLock_);
  errorOutput_ = std::move(output);
}

void TTransEngine::ReportError(const std::string& message) {
  std::lock_guard lock(errorLock_);
  if (errorOutput_) errorOutput_(message);
}

// Drops the event, without calling onEvent_, while the engine is not running. Flags set before an
// error are kept, and onEvent_ also hears of events that were stopped, aborted or failed.
void TTransEngine::ProcessEvent(TTransEventRec& event, uint16_t& flags) {
  if (!Running.load(std::memory_order_relaxed)) return;
  event.Context = context_.get();
  TSharedLockGuard walk(projectLock_, false);
  try {
    WalkProject(*project_, event, flags, *dispatcher_);
  } catch (...) {
    // An error while matching or running ends this event only, silently.
  }
  if (onEvent_) onEvent_(*this, event);
}

void TTransEngine::ProcessEventAndReport(TTransEventRec& event) {
  // ProcessEvent takes the same lock again, so the lock must allow nested holds; this outer one
  // keeps the handlers unchanged until the report is made.
  TSharedLockGuard hold(projectLock_, false);
  uint16_t flags = 0;
  ProcessEvent(event, flags);
  Report(flags);
}

void TTransEngine::Report(uint16_t flags) {
  if (context_->OnActivity) context_->OnActivity(this, flags);
}

void TTransEngine::ReportActivity(uint16_t flags) {
  TSharedLockGuard hold(projectLock_, false);
  Report(flags);
}

void TTransEngine::MidiIn(TTransEventRec& event, bool& handled, bool& swallow) {
  handled = true;
  if (event.Data == nullptr || event.DataLength < 1) return;
  event.Kind = kKindMidi;
  // PassThru carries the caller's swallow in and the decision out: swallow false gives 1, and if
  // the walk sets it to 0 the caller gets true.
  event.PassThru = swallow ? 0 : 1;
  const uint8_t first = event.Data[0];
  uint16_t flags = first == kMidiClock || first == kActiveSensing ? 0 : kActivityMidiIn;
  try {
    // A MIDI thread goes ahead of a main thread that waits to change the project: it waits
    // only while a change is being made, and changes are short.
    TSharedLockPriority realTime;
    TSharedLockGuard hold(projectLock_, false);
    ProcessEvent(event, flags);
    swallow = event.PassThru == 0;
    Report(flags);
  } catch (const std::exception& error) {
    if (context_->IsLogging()) context_->Log(std::string("Error in MIDI IN: ") + error.what());
  }
}

// The lowest byte comes first: 0x643C90 becomes 0x90, 0x3C, 0x64. The event points at this local
// array, so its data is valid only until the call returns.
void TTransEngine::MidiShortIn(int32_t port, uint32_t message, bool& handled, bool& swallow) {
  const uint8_t bytes[3] = {static_cast<uint8_t>(message), static_cast<uint8_t>(message >> 8),
                            static_cast<uint8_t>(message >> 16)};
  TTransEventRec event;
  event.Param = port;
  event.Data = bytes;
  event.DataLength = MidiMessageLength(bytes[0]);
  MidiIn(event, handled, swallow);
}

void TTransEngine::MidiLongIn(int32_t port, const uint8_t* data, int32_t length, bool& handled,
                              bool& swallow) {
  TTransEventRec event;
  event.Param = port;
  event.Data = data;
  event.DataLength = length;
  MidiIn(event, handled, swallow);
}

// TTTManager calls this with its timer lock held. Waiting behind a change that itself waits for a
// thread wanting that lock would never end, so a firing goes ahead of waiting changes.
void TTransEngine::TimerFired(int32_t timerId) {
  TSharedLockPriority firingUnderTimerLock;
  TTransEventRec event;
  event.Kind = kKindTimer;
  event.TimerId = timerId;
  ProcessEventAndReport(event);
}

void TTransEngine::KeyIn(const TKeyStrokeInfo& key) {
  TTransEventRec event;
  event.Kind = kKindKeystroke;
  event.SourceLevel = 2;
  event.Key = key;
  ProcessEventAndReport(event);
}

void TTransEngine::PresetActivation(TTransList& preset, int index) {
  TTransEventRec event;
  event.Kind = kKindPresetChange;
  event.Param = preset.Active.load() ? 1 : 0;
  event.ChangedPresetIndex = index;
  event.PresetName = preset.Name;
  ProcessEventAndReport(event);
}

// Queued, unlike the other events here, so the walk does not start inside the call that changed
// the switch.
void TTransEngine::SpecialEvent(int32_t param) {
  TTransEventRec event;
  event.Kind = kKindEnable;
  event.SourceLevel = 1;
  event.Param = param;
  dispatcher_->QueueEvent(event);
}

void TTransEngine::ThruSent() {
  // Keeps SetActivityHandler from replacing the handler while it is being called.
  TSharedLockGuard hold(projectLock_, false);
  Report(kActivityThru);
}

}  // namespace korvane
