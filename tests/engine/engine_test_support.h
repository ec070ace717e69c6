/*
 * Gives the engine tests actions, a log and a MIDI target that record what the engine did.
 * MakeProbeEntry builds an entry from two probe actions: the incoming one stores the event's value
 * in a local, and the outgoing one can write that local, its thread and the preset index to a
 * TProbeLog. A test waits on the log with WaitFor and then reads a copy of the runs. Static
 * counters also track how many probes are alive and how often each thread level ran.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/event_records.h"
#include "engine/trans_action.h"
#include "engine/trans_msg.h"
#include "midi/midi_send_target.h"
#include "support/patience.h"

namespace korvane::test {

struct TProbeRun {
  std::string Name;
  std::thread::id Thread;
  int32_t FirstLocal = 0;
  int32_t PresetIndex = 0;
};

// What probe actions did, from whichever thread they ran on.
class TProbeLog {
 public:
  void Add(TProbeRun run) {
    {
      std::lock_guard lock(mutex_);
      runs_.push_back(std::move(run));
    }
    // Notified after the lock is released, so a woken waiter need not block on the mutex this
    // thread still holds.
    changed_.notify_all();
  }
  size_t Count() const {
    std::lock_guard lock(mutex_);
    return runs_.size();
  }
  std::vector<TProbeRun> Runs() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so Names and the tests can go through it while other
    // threads keep adding.
    return runs_;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const TProbeRun& run : Runs())
      names.push_back(run.Name);
    return names;
  }
  // False when the runs did not come in time.
  bool WaitFor(size_t count) const {
    std::unique_lock lock(mutex_);
    // The condition is tested before any waiting, so runs added earlier count and their
    // notifications are not missed.
    return changed_.wait_for(lock, kPatience, [&] { return runs_.size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<TProbeRun> runs_;
};

// An action of any kind and thread level. Incoming, it accepts every event of its kind and
// puts the event's Param into "oo"; outgoing, it records its run in the log.
class TProbeAction : public TTransAction {
 public:
  TProbeAction(bool incoming, int kind, int level, std::string name = {}, TProbeLog* log = nullptr)
      : TTransAction(incoming), kind_(kind), level_(level), name_(std::move(name)), log_(log) {
    ++Live;
  }
  ~TProbeAction() override { --Live; }

  void Clear() override {}
  std::unique_ptr<TTransAction> Clone() const override {
    // Goes through the constructor, so the copy is counted in Live and writes to the same log.
    return std::make_unique<TProbeAction>(IsIncoming, kind_, level_, name_, log_);
  }
  std::string SaveToString() const override { return "Prob"; }
  size_t LoadFromString(std::string_view) override { return 4; }
  std::string GetDescription() const override { return name_; }
  bool MatchIncoming(TTransEventRec& event) override {
    event.Locals[0] = event.Param;
    return true;
  }
  bool ExecuteOutgoing(TTransExecRec& record) override {
    // The level is an index into four counters and must be 0 to 3.
    RunsAtLevel[level_].fetch_add(1, std::memory_order_relaxed);
    if (log_ != nullptr) {
      log_->Add({name_, std::this_thread::get_id(), (*record.Locals)[0], record.PresetIndex});
    }
    return true;
  }
  int GetKind() const override { return kind_; }
  int GetThreadLevel() const override { return level_; }
  int GetDirections() const override { return kDirectionIncoming | kDirectionOutgoing; }

  static inline std::atomic<int> Live{0};
  static inline std::atomic<int64_t> RunsAtLevel[4]{};

 private:
  int kind_;
  int level_;
  std::string name_;
  // Not owned: the log must outlive the probe and its clones. With null, runs are counted but not
  // recorded.
  TProbeLog* log_;
};

// An entry whose actions are probes.
inline TEntryRef MakeProbeEntry(int incomingKind, int outgoingKind, int level, std::string name,
                                TProbeLog* log) {
  TEntryRef entry = TEntryRef::Make(name);
  entry->Incoming = std::make_unique<TProbeAction>(true, incomingKind, 0);
  entry->Outgoing = std::make_unique<TProbeAction>(false, outgoingKind, level, name, log);
  return entry;
}

// Counts sends from any number of threads; allocates nothing.
class TCountingMidiTarget : public TMidiSendTarget {
 public:
  bool SendShort(const TMidiAliasList*, uint32_t message) override {
    Short.fetch_add(1, std::memory_order_relaxed);
    Last.store(message, std::memory_order_relaxed);
    return true;
  }
  bool SendLong(const TMidiAliasList*, const uint8_t*, size_t) override {
    Long.fetch_add(1, std::memory_order_relaxed);
    return true;
  }

  std::atomic<int64_t> Short{0};
  std::atomic<int64_t> Long{0};
  std::atomic<uint32_t> Last{0};
};

}  // namespace korvane::test
