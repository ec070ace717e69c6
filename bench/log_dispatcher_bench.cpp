#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "base/log_output.h"
#include "base/main_thread.h"
#include "engine/event_records.h"
#include "engine/translate_params.h"

// The cost of a log line on the threads that produce it (MIDI input, timer, dispatcher), in ns
// per line, while a main thread of its own drains the log into a handler that only counts.
// "delivered" is the share of the lines that reached the handler: when the producers outrun
// the main thread, the ring fills and the rest is dropped, which is the cheaper path.
namespace korvane {
namespace {

class TCountingOutput : public TLogOutput {
 public:
  void LogLine(std::string_view) override { ++Lines; }
  int64_t Lines = 0;  // main thread only
};

// A context whose log is switched on and served by a thread of its own.
class TDrainedContext {
 public:
  TDrainedContext() : mainThread_([this] { Run(); }) {
    while (!ready_.load(std::memory_order_acquire))
      std::this_thread::yield();
  }
  ~TDrainedContext() { Stop(); }

  TGlobalTranslateParams& Context() { return context_; }
  // Switches the log off; returns how many lines reached the handler.
  int64_t Stop() {
    if (mainThread_.joinable()) {
      stop_.store(true, std::memory_order_release);
      mainThread_.join();
    }
    return delivered_;
  }

 private:
  void Run() {
    TMainThreadLoop loop;
    TCountingOutput output;
    context_.MainThread = &loop;
    context_.SetLogOutput(&output);
    ready_.store(true, std::memory_order_release);
    loop.ServeUntil([this] { return stop_.load(std::memory_order_acquire); });
    context_.SetLogOutput(nullptr);
    delivered_ = output.Lines;
  }

  TGlobalTranslateParams context_;
  std::atomic<bool> ready_{false};
  std::atomic<bool> stop_{false};
  int64_t delivered_ = 0;
  std::thread mainThread_;
};

std::unique_ptr<TDrainedContext> gDrained;

template <class TLogOne>
void RunProducers(benchmark::State& state, TLogOne logOne) {
  if (state.thread_index() == 0) gDrained = std::make_unique<TDrainedContext>();
  TTransExecRec record;
  record.PresetIndex = 2;
  record.EntryIndex = 17;
  for (auto _ : state)
    logOne(gDrained->Context(), record);
  if (state.thread_index() == 0) {
    const double lines = static_cast<double>(state.iterations()) * state.threads();
    state.counters["delivered"] = static_cast<double>(gDrained->Stop()) / lines;
    gDrained.reset();
  }
}

// A complete line, as rules and error reports pass it.
void BM_Log(benchmark::State& state) {
  RunProducers(state, [](TGlobalTranslateParams& context, const TTransExecRec&) {
    context.Log("assignment: (pp=pp+1) = 42");
  });
}

// An action's line, built with its prefix while logging is on.
void BM_LogOut(benchmark::State& state) {
  RunProducers(state, [](TGlobalTranslateParams& context, const TTransExecRec& record) {
    context.LogOut(record, "MIDI 90 40 7F");
  });
}

// A line longer than the log keeps.
void BM_LogLongLine(benchmark::State& state) {
  static const std::string text(150, 'x');
  RunProducers(state,
               [](TGlobalTranslateParams& context, const TTransExecRec&) { context.Log(text); });
}

BENCHMARK(BM_Log)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_LogOut)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_LogLongLine)->Threads(4)->UseRealTime();

}  // namespace
}  // namespace korvane
