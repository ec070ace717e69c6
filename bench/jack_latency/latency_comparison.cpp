/*
 * Prints the latency report, one server period after another. Within a period each load runs first
 * over the direct connection, and that result is the baseline for every forwarder measured under
 * the same load. FiguresOf reduces a run's sorted latencies to three figures, which PrintRun shows
 * as they are and PrintAdded as differences from the baseline.
 */
#include "latency_comparison.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "jack_harness/jack_test_server.h"
#include "probe_run.h"

namespace korvane::bench {

namespace {

// Server, probe and the conversion to microseconds share this rate; the printed times hold only
// while they agree.
constexpr int kRate = 48000;

struct TFigures {
  int64_t Median = 0;
  int64_t P99 = 0;
  int64_t Max = 0;
};

// Expects ascending values and truncates the index: 2000 latencies give 999 for the median and
// 1979 for p99. An empty run yields zeros, so 0 / 0 / 0 next to "received 0" means no data, not no
// delay.
TFigures FiguresOf(const std::vector<int64_t>& sorted) {
  if (sorted.empty()) return {};
  const auto at = [&](double share) {
    return sorted[static_cast<size_t>(share * static_cast<double>(sorted.size() - 1))];
  };
  return {at(0.5), at(0.99), sorted.back()};
}

void PrintRun(const std::string& path, const TRunResult& run) {
  const TFigures figures = FiguresOf(run.LatencyFrames);
  std::printf(
      "  %-15s sent %7lld  received %7lld  lost %6lld  duplicated %4lld  out of order %4lld"
      "  unreadable %lld  xruns %d  latency frames %lld / %lld / %lld\n",
      path.c_str(), static_cast<long long>(run.Sent), static_cast<long long>(run.Received),
      static_cast<long long>(run.Lost), static_cast<long long>(run.Duplicated),
      static_cast<long long>(run.OutOfOrder), static_cast<long long>(run.Unreadable), run.Xruns,
      static_cast<long long>(figures.Median), static_cast<long long>(figures.P99),
      static_cast<long long>(figures.Max));
}

// Subtracts figure from figure, not message from message. At period 64, 64 added frames print as
// 1.00 periods and 1333 us.
void PrintAdded(const TRunResult& direct, const TRunResult& forwarded, int period) {
  const TFigures base = FiguresOf(direct.LatencyFrames);
  const TFigures with = FiguresOf(forwarded.LatencyFrames);
  const int64_t added[3] = {with.Median - base.Median, with.P99 - base.P99, with.Max - base.Max};
  std::printf(
      "  %-15s frames %lld / %lld / %lld   periods %.2f / %.2f / %.2f   us %.0f / %.0f / %.0f"
      "   lost beyond direct %lld\n",
      "added", static_cast<long long>(added[0]), static_cast<long long>(added[1]),
      static_cast<long long>(added[2]), static_cast<double>(added[0]) / period,
      static_cast<double>(added[1]) / period, static_cast<double>(added[2]) / period,
      added[0] * 1e6 / kRate, added[1] * 1e6 / kRate, added[2] * 1e6 / kRate,
      static_cast<long long>(forwarded.Lost - direct.Lost));
}

}  // namespace

void RunLatencyComparison(const std::vector<TForwarderFactory>& forwarders, bool sync,
                          bool realtime) {
  for (int period : {64, 256}) {
    // Lives for one pass of the loop, so the clients made inside it are gone before their server
    // is.
    const test::TJackTestServer server(period, sync, kRate, realtime);
    std::printf("JACK dummy server, %d Hz, period %d frames (%.0f us), %s mode%s\n", kRate, period,
                period * 1e6 / kRate, sync ? "sync" : "async",
                realtime ? ", realtime scheduling" : "");
    std::printf("  (latency: median / p99 / max)\n");
    for (TLoad load : {TLoad::Latency, TLoad::Sustained, TLoad::Overload}) {
      std::printf(" %s\n", LoadName(load));
      // The temporary connection is destroyed at the end of this statement, before any forwarder
      // is created.
      const TRunResult direct = RunProbe(*CreateDirectConnection(), load, kRate);
      PrintRun("direct", direct);
      for (const auto& create : forwarders) {
        // A new forwarder for each load keeps its counts and connections from carrying over into
        // the next run.
        const auto forwarder = create();
        if (load != TLoad::Latency && !forwarder->UnderLoad()) continue;
        const TRunResult forwarded = RunProbe(*forwarder, load, kRate);
        PrintRun(std::string(forwarder->Name()), forwarded);
        PrintAdded(direct, forwarded, period);
        const std::string notes = forwarder->Notes();
        if (!notes.empty()) std::printf("  %-15s %s\n", "", notes.c_str());
      }
    }
    // Shows a finished period at once even when stdout is a pipe.
    std::fflush(stdout);
  }
}

}  // namespace korvane::bench
