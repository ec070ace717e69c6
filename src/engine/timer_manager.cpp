#include "engine/timer_manager.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

#include "base/process_instance.h"
#include "engine/timer_action.h"

namespace korvane {

namespace {

// The clock wraps around: a time is reached when it lies at most 2^31 ms behind now.
bool Reached(uint32_t time, uint32_t now) {
  return static_cast<int32_t>(now - time) >= 0;
}

// Whether the entry fires now; if so, moves it on to its next firing. A timer without end
// skips the periods it missed instead of firing them in a burst. An interval of 0 or less
// makes the timer due again at once, so it fires on every tick (counted ones until done).
bool FiresNow(TTTManagerEntry& entry, uint32_t now) {
  if (!Reached(entry.Due, now)) return false;
  if (entry.Interval <= 0) {
    entry.Due = now;
  } else {
    const auto interval = static_cast<uint32_t>(entry.Interval);
    entry.Due += interval;
    if (entry.Remaining < 0 && !Reached(now, entry.Due)) {
      const uint32_t late = now - entry.Due;  // below 2^31, so the sum cannot overflow
      entry.Due += (late + interval - 1) / interval * interval;
    }
  }
  if (entry.Remaining > 0) --entry.Remaining;
  return true;
}

}  // namespace

TTTManager::TTTManager(std::unique_ptr<TMMTimer> timer) : timer_(std::move(timer)) {}

TTTManager::~TTTManager() {
  StopAll();
}

int TTTManager::CleanupLocked() {
  std::erase_if(timers_, [](const TTTManagerEntry& entry) { return entry.Remaining == 0; });
  return static_cast<int>(timers_.size());
}

int TTTManager::Cleanup() {
  std::lock_guard lock(timerLock_);
  return CleanupLocked();
}

void TTTManager::RunTimer(bool run) {
  if (run && !timer_->Running()) {
    timer_->Start([this] { return Tick(); });
  } else if (run) {
    timer_->Wake();  // a timer may now be due before the time the last tick asked for
  } else if (timer_->Running()) {
    timer_->Stop();
  }
}

void TTTManager::StopAll() {
  std::lock_guard control(controlLock_);
  std::vector<TTTManagerEntry> removed;
  {
    std::lock_guard lock(timerLock_);
    removed.swap(timers_);
  }
  RunTimer(false);
}

void TTTManager::Pause() {
  std::lock_guard control(controlLock_);
  {
    std::lock_guard lock(timerLock_);
    paused_ = true;
  }
  RunTimer(false);
}

void TTTManager::Resume() {
  std::lock_guard control(controlLock_);
  bool run = false;
  {
    std::lock_guard lock(timerLock_);
    paused_ = false;
    run = CleanupLocked() > 0;
  }
  RunTimer(run);
}

bool TTTManager::Paused() const {
  std::lock_guard lock(timerLock_);
  return paused_;
}

void TTTManager::Put(TTTManagerEntry entry, int32_t initialDelay) {
  std::lock_guard control(controlLock_);
  bool run = false;
  {
    std::lock_guard lock(timerLock_);
    entry.Due = timer_->NowMs() + static_cast<uint32_t>(initialDelay);
    auto running = std::find_if(timers_.begin(), timers_.end(),
                                [&](const TTTManagerEntry& t) { return t.NameId == entry.NameId; });
    if (running != timers_.end()) {
      *running = std::move(entry);
    } else if (entry.Remaining != 0) {
      timers_.push_back(std::move(entry));
    }
    run = CleanupLocked() > 0 && !paused_;
  }
  RunTimer(run);
}

void TTTManager::StartTimer(const TTransTimerAction& action, const TLocals& locals,
                            const TGlobals& globals) {
  TTTManagerEntry entry;
  entry.NameId = action.NameId();
  entry.Name = action.Name();
  entry.Interval = Resolve(action.RepeatDelay, locals, globals);
  const int32_t count = Resolve(action.Count, locals, globals);
  // A count computed as 0 or less means "do not fire"; written as such it means "without end".
  if (count > 0) {
    entry.Remaining = count;
  } else {
    entry.Remaining = action.Count.Kind == TOperand::kVariable ? 0 : -1;
  }
  Put(std::move(entry), Resolve(action.InitialDelay, locals, globals));
}

void TTTManager::StartCallbackTimer(std::string_view name, int32_t initialDelay,
                                    TTimerCallback callback, int32_t count, int32_t interval) {
  TTTManagerEntry entry;
  entry.NameId = NameToId(name, true);
  entry.Name = std::string(name);
  entry.Interval = interval;
  entry.Remaining = count > 0 ? count : -1;
  entry.Callback = std::move(callback);
  Put(std::move(entry), initialDelay);
}

bool TTTManager::Kill(std::string_view name) {
  const int32_t id = NameToId(name, false);
  if (id == 0) return false;
  std::lock_guard control(controlLock_);
  bool killed = false;
  bool run = false;
  {
    std::lock_guard lock(timerLock_);
    killed = std::erase_if(timers_, [&](const TTTManagerEntry& t) { return t.NameId == id; }) > 0;
    run = CleanupLocked() > 0 && !paused_;
  }
  RunTimer(run);
  return killed;
}

int32_t TTTManager::NameToId(std::string_view name, bool create) {
  return TimerNameSet().Lookup(name, create);
}

void TTTManager::SetOnFire(TFireHandler handler) {
  std::lock_guard lock(timerLock_);
  onFire_ = std::move(handler);
}

uint32_t TTTManager::Tick() {
  std::lock_guard lock(timerLock_);
  const uint32_t now = timer_->NowMs();
  bool active = false;
  uint32_t ahead = kCatchUpPeriodMs;
  for (TTTManagerEntry& entry : timers_) {
    if (entry.Remaining == 0) continue;
    if (FiresNow(entry, now) && !paused_) {
      // A firing that fails must not end the timer thread, nor the other timers' firings.
      try {
        if (entry.Callback) {
          entry.Callback(entry.Name);
        } else if (onFire_) {
          onFire_(*this, entry.NameId);
        }
      } catch (...) {
      }
    }
    if (entry.Remaining == 0) continue;
    const uint32_t until = Reached(entry.Due, now) ? kCatchUpPeriodMs : entry.Due - now;
    ahead = active ? std::min(ahead, until) : until;
    active = true;
  }
  if (!active) timer_->Stop();
  return now + ahead;
}

THashStringSet& TimerNameSet() {
  static THashStringSet names;
  return names;
}

TTransTimerManager& TimerManager() {
  return ProcessInstanceOf<TTransTimerManager>("The timer manager");
}

void SetTimerManager(TTransTimerManager* manager) {
  TProcessInstance<TTransTimerManager>::Set(manager);
}

}  // namespace korvane
