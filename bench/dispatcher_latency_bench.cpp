/*
 * Times how long TRuntimeDispatcher takes to wake and run one queued action, whose only work is to
 * store the steady clock's reading in an atomic. The benchmark thread zeroes that atomic, reads
 * the clock, queues the record and spins until a nonzero value appears, so each sample is the
 * difference of two readings of one clock. The samples are sorted after the dispatcher has gone
 * and become the median, p99 and maximum counters.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/main_thread.h"
#include "engine/runtime_dispatcher.h"
#include "engine/shared_lock.h"
#include "engine/trans_action.h"
#include "engine/trans_list.h"
#include "engine/trans_msg.h"

// From QueueAction to the queued action running on the dispatcher's thread, in microseconds:
// one action at a time, each queued once the previous one has run, so that the dispatcher
// sleeps on its event in between as it does between MIDI messages.
namespace korvane {
namespace {

using Clock = std::chrono::steady_clock;

class TStampAction : public TTransAction {
 public:
  explicit TStampAction(std::atomic<int64_t>& ranAt) : TTransAction(false), ranAt_(ranAt) {}
  void Clear() override {}
  std::unique_ptr<TTransAction> Clone() const override {
    // A clone writes to the same atomic, so the wait ends whichever copy runs.
    return std::make_unique<TStampAction>(ranAt_);
  }
  std::string SaveToString() const override { return "Stmp"; }
  size_t LoadFromString(std::string_view) override { return 4; }
  std::string GetDescription() const override { return "stamp"; }
  bool ExecuteOutgoing(TTransExecRec&) override {
    ranAt_.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
    return true;
  }
  int GetKind() const override { return kKindNone; }
  int GetThreadLevel() const override { return 1; }
  int GetDirections() const override { return kDirectionOutgoing; }

 private:
  std::atomic<int64_t>& ranAt_;
};

class TQuietHost : public TRuntimeDispatcher::THost {
 public:
  void ProcessQueuedEvent(TTransEventRec&) override {}
  void ReportActivity(uint16_t) override {}
  void ReportError(const std::string&) override {}
};

void BM_QueueToDispatcherLatency(benchmark::State& state) {
  TMainThreadLoop loop;
  TSharedLock projectLock;
  TQuietHost host;
  std::atomic<int64_t> ranAt{0};
  TEntryRef entry = TEntryRef::Make("stamp");
  entry->Outgoing = std::make_unique<TStampAction>(ranAt);
  auto preset = std::make_shared<TLockableTransList>();
  TLocals locals{};
  // The record holds raw pointers to the entry, the preset and the locals, so all three are
  // declared before the dispatcher and outlive it.
  TTransExecRec record{nullptr, 0, entry.get(), 0, preset.get(), &locals};
  std::vector<int64_t> latencies;
  {
    TRuntimeDispatcher dispatcher(projectLock, loop, host);
    for (auto _ : state) {
      // Zero means "not run yet". The reset must come before QueueAction: after it, it could wipe
      // out the stamp of a quick dispatcher and the loop below would never end.
      ranAt.store(0, std::memory_order_relaxed);
      const int64_t queuedAt = Clock::now().time_since_epoch().count();
      dispatcher.QueueAction(record);
      // Spinning keeps this thread's own wake-up out of the sample.
      int64_t ran = 0;
      while ((ran = ranAt.load(std::memory_order_acquire)) == 0) {
      }
      latencies.push_back(ran - queuedAt);
    }
  }
  std::sort(latencies.begin(), latencies.end());
  auto at = [&](double share) {
    // Needs at least one sample. With 20000 of them, 0.99 * 19999 = 19799.01 gives index 19799.
    const auto index = static_cast<size_t>(share * static_cast<double>(latencies.size() - 1));
    return std::chrono::duration<double, std::micro>(Clock::duration(latencies[index])).count();
  };
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = at(1.0);
}
BENCHMARK(BM_QueueToDispatcherLatency)->Iterations(20000)->UseRealTime();

}  // namespace
}  // namespace korvane
