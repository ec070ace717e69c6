#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/timer_manager.h"
#include "platform/mm_timer.h"

// How exactly timers fire on this machine, in microseconds: how late a 10 ms timer fires
// through the manager, over 2 s, and how far the gaps between the bare platform timer's calls
// stray from the 2 ms it asks for.
namespace korvane {
namespace {

using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC, the timers' clock
constexpr auto kRunTime = std::chrono::seconds(2);
constexpr int64_t kNanosPerMilli = 1'000'000;

int64_t NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

void Report(benchmark::State& state, std::vector<int64_t> lateNanos) {
  if (lateNanos.empty()) {
    state.SkipWithError("the timer never fired");
    return;
  }
  std::sort(lateNanos.begin(), lateNanos.end());
  auto at = [&](double share) {
    const auto index = static_cast<size_t>(share * static_cast<double>(lateNanos.size() - 1));
    return static_cast<double>(lateNanos[index]) / 1000.0;
  };
  state.counters["samples"] = static_cast<double>(lateNanos.size());
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = at(1.0);
}

void BM_TimerFiringDeviation(benchmark::State& state) {
  constexpr int32_t kInterval = 10;
  std::vector<int64_t> fired;
  int64_t firstDue = 0;
  for (auto _ : state) {
    fired.clear();
    fired.reserve(1000);
    TTTManager manager(CreateSystemMMTimer());
    // The manager takes "now" in whole milliseconds of the same clock.
    const int64_t startMs = NowNanos() / kNanosPerMilli;
    manager.StartCallbackTimer(
        "bench", kInterval,
        [&](const std::string&) {
          if (fired.size() < fired.capacity()) fired.push_back(NowNanos());
        },
        0, kInterval);
    std::this_thread::sleep_for(kRunTime);
    manager.StopAll();
    firstDue = (startMs + kInterval) * kNanosPerMilli;
  }
  // Each firing belongs to the latest due time at or before it (missed periods are skipped).
  const int64_t period = kInterval * kNanosPerMilli;
  std::vector<int64_t> late;
  for (int64_t at : fired) {
    if (at < firstDue) continue;  // "now" was read a millisecond later than ours
    late.push_back((at - firstDue) % period);
  }
  Report(state, std::move(late));
}
BENCHMARK(BM_TimerFiringDeviation)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlatformTickJitter(benchmark::State& state) {
  const int64_t period = TTTManager::kCatchUpPeriodMs * kNanosPerMilli;
  std::vector<int64_t> ticks;
  for (auto _ : state) {
    ticks.clear();
    ticks.reserve(2000);
    auto timer = CreateSystemMMTimer();
    uint32_t next = timer->NowMs();
    timer->Start([&] {
      if (ticks.size() < ticks.capacity()) ticks.push_back(NowNanos());
      next += TTTManager::kCatchUpPeriodMs;
      return next;
    });
    std::this_thread::sleep_for(kRunTime);
    timer->Stop();
  }
  // How far each gap between two ticks is from the period.
  std::vector<int64_t> jitter;
  for (size_t i = 1; i < ticks.size(); ++i)
    jitter.push_back(std::abs(ticks[i] - ticks[i - 1] - period));
  Report(state, std::move(jitter));
}
BENCHMARK(BM_PlatformTickJitter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace korvane
