#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "base/main_thread.h"
#include "engine/action_registry.h"
#include "engine/trans_engine.h"
#include "support/counting_target.h"
#include "support/project_editor.h"

// How long one MIDI walk takes while the main thread edits the project at 100 Hz and loads a
// project of 100 presets every second, against the same walks with nobody editing: a walk
// that waited for a change or a load would show in the tail. A thread feeds note-ons as fast
// as it can for 3 s; the counters are the walk times in microseconds and the number of walks
// that took longer than 100 us and 1 ms (on a busy machine, mostly the walker preempted); and
// how long the main thread held the project lock each time, the longest a walk could wait.
namespace korvane {
namespace {

using bench::TCountingTarget;

constexpr auto kRunTime = std::chrono::seconds(3);
constexpr size_t kMaxWalks = 20'000'000;

void BM_WalkWhileEditing(benchmark::State& state) {
  RegisterEngineActions();
  const bool editing = state.range(0) != 0;
  TMainThreadLoop loop;
  TCountingTarget target;
  TTransEngine engine(loop);
  engine.Context().MidiOut = &target;
  bench::TProjectEditor editor(engine, "MID1B0ppqq");
  // The main thread's holds of the project lock: the longest a walk could have waited.
  TPresetHandler& project = engine.Project();
  std::vector<int64_t> holds;
  holds.reserve(100'000);
  int depth = 0;
  std::chrono::steady_clock::time_point heldSince;
  const TPresetHandler::TCallback lock = project.LockProject;
  const TPresetHandler::TCallback unlock = project.UnlockProject;
  project.LockProject = [&] {
    lock();
    if (depth++ == 0) heldSince = std::chrono::steady_clock::now();
  };
  project.UnlockProject = [&] {
    if (--depth == 0) {
      holds.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now() - heldSince)
                          .count());
    }
    unlock();
  };
  std::vector<int64_t> walks(kMaxWalks);
  size_t count = 0;

  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::thread walker([&] {
      using Clock = std::chrono::steady_clock;
      while (!done.load(std::memory_order_relaxed) && count < walks.size()) {
        bool handled = false;
        bool swallow = false;
        const auto start = Clock::now();
        engine.MidiShortIn(0, 0x603C90, handled, swallow);
        walks[count++] =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
      }
    });
    const auto end = std::chrono::steady_clock::now() + kRunTime;
    auto next = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
      next += std::chrono::milliseconds(10);
      std::this_thread::sleep_until(next);
      loop.ServePending();
      if (editing) editor.Step();
    }
    done = true;
    walker.join();
  }
  project.LockProject = lock;
  project.UnlockProject = unlock;
  walks.resize(count);
  std::sort(walks.begin(), walks.end());
  std::sort(holds.begin(), holds.end());
  const auto in = [](const std::vector<int64_t>& sorted, double share) {
    if (sorted.empty()) return 0.0;
    const auto index = static_cast<size_t>(share * static_cast<double>(sorted.size() - 1));
    return static_cast<double>(sorted[index]) / 1000.0;
  };
  const auto at = [&](double share) { return in(walks, share); };
  state.counters["walks"] = static_cast<double>(count);
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["p99.99_us"] = at(0.9999);
  state.counters["max_us"] = at(1.0);
  const auto over = [&](int64_t nanoseconds) {
    return static_cast<double>(walks.end() -
                               std::upper_bound(walks.begin(), walks.end(), nanoseconds));
  };
  state.counters["over_100us"] = over(100'000);
  state.counters["over_1ms"] = over(1'000'000);
  state.counters["loads"] = static_cast<double>(editor.Loads());
  state.counters["holds"] = static_cast<double>(holds.size());
  state.counters["hold_p99_us"] = in(holds, 0.99);
  state.counters["hold_max_us"] = in(holds, 1.0);
  if (target.sent.load() != static_cast<int64_t>(count))
    state.SkipWithError("a walk did not translate its note");
}
BENCHMARK(BM_WalkWhileEditing)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
