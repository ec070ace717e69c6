#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/hash_string_set.h"
#include "engine/variables.h"
#include "platform/mm_timer.h"

namespace korvane {

class TTransTimerAction;

// Named timers that fire repeatedly. Firings are reported on the timer's own thread while the
// manager's lock is held: handlers and callbacks must not call the manager, and should neither
// allocate nor wait. Every other operation may be called from any thread.
class TTransTimerManager {
 public:
  // Called for a firing of a timer started by a timer action, with its name's id.
  using TFireHandler = std::function<void(TTransTimerManager& manager, int32_t id)>;
  // Called instead of the fire handler for a timer started with its own callback.
  using TTimerCallback = std::function<void(const std::string& name)>;

  virtual ~TTransTimerManager() = default;

  // Removes the timers that have fired their last time; returns how many remain.
  virtual int Cleanup() = 0;
  virtual void StopAll() = 0;
  // No timer fires between Pause and Resume.
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Starts the timer of this name, or restarts it with the new values; a count of 0 or less
  // fires without end.
  virtual void StartCallbackTimer(std::string_view name, int32_t initialDelay,
                                  TTimerCallback callback, int32_t count, int32_t interval) = 0;
  // Returns whether a timer of this name was running.
  virtual bool Kill(std::string_view name) = 0;
  virtual int32_t NameToId(std::string_view name, bool create) = 0;
  // Starts or restarts the action's timer with its operands resolved now.
  virtual void StartTimer(const TTransTimerAction& action, const TLocals& locals,
                          const TGlobals& globals) = 0;
  virtual void SetOnFire(TFireHandler handler) = 0;
};

struct TTTManagerEntry {
  int32_t NameId = 0;
  uint32_t Due = 0;  // in the timer's millisecond clock
  int32_t Interval = 0;
  int32_t Remaining = 0;  // -1 without end, n > 0 firings left, 0 finished
  TTransTimerManager::TTimerCallback Callback;
  std::string Name;
};

// Drives its timers from one platform timer that runs only while a timer is active and the
// manager is not paused, and wakes when the next timer is due.
class TTTManager final : public TTransTimerManager {
 public:
  // The pace at which an overdue timer fires: one catching up on missed periods, one of no
  // interval.
  static constexpr uint32_t kCatchUpPeriodMs = 2;

  explicit TTTManager(std::unique_ptr<TMMTimer> timer);
  ~TTTManager() override;
  TTTManager(const TTTManager&) = delete;
  TTTManager& operator=(const TTTManager&) = delete;

  int Cleanup() override;
  void StopAll() override;
  void Pause() override;
  void Resume() override;
  void StartCallbackTimer(std::string_view name, int32_t initialDelay, TTimerCallback callback,
                          int32_t count, int32_t interval) override;
  bool Kill(std::string_view name) override;
  int32_t NameToId(std::string_view name, bool create) override;
  void StartTimer(const TTransTimerAction& action, const TLocals& locals,
                  const TGlobals& globals) override;
  void SetOnFire(TFireHandler handler) override;

  // On the platform timer's thread: fires every due timer and returns when the next one is
  // due. Allocates nothing.
  uint32_t Tick();
  bool Paused() const;

 private:
  // Replaces the timer with the entry's id, or adds the entry unless it is finished; it is
  // first due `initialDelay` ms from now.
  void Put(TTTManagerEntry entry, int32_t initialDelay);
  int CleanupLocked();
  // With controlLock_ held and timerLock_ free, since stopping waits for a running Tick.
  void RunTimer(bool run);

  std::unique_ptr<TMMTimer> timer_;
  // Serialises starting and stopping the platform timer; taken before timerLock_, never by Tick.
  std::mutex controlLock_;
  mutable std::mutex timerLock_;
  TFireHandler onFire_;
  bool paused_ = false;
  std::vector<TTTManagerEntry> timers_;
};

// Timer names and their ids, known for the whole process.
THashStringSet& TimerNameSet();

// The manager that timer and keystroke actions use: the one its owner put in place (the
// program's over the system timer, a test's over a manual one). Raises std::logic_error while
// there is none.
TTransTimerManager& TimerManager();
// The owner keeps the manager alive until it takes it away again with none.
void SetTimerManager(TTransTimerManager* manager);

}  // namespace korvane
