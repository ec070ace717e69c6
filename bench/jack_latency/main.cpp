// Latency and losses of MIDI through JACK, against a direct connection measured in the same
// run: a private dummy server per period, probe clients that send numbered notes and receive
// them, and the forwarders of forwarder.h. Usage: jack_latency [--sync] [--realtime]
#include <cstdio>
#include <cstring>
#include <exception>

#include "forwarder.h"
#include "latency_comparison.h"

int main(int argc, char** argv) {
  bool sync = false;
  bool realtime = false;
  for (int i = 1; i < argc; ++i) {
    sync = sync || std::strcmp(argv[i], "--sync") == 0;
    realtime = realtime || std::strcmp(argv[i], "--realtime") == 0;
  }
  try {
    korvane::bench::RunLatencyComparison(
        {korvane::bench::CreateJackPassThrough, korvane::bench::CreateKorvaneChain,
         korvane::bench::CreateLoggingKorvaneChain, korvane::bench::CreateSysexKorvaneChain},
        sync, realtime);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "jack_latency: %s\n", error.what());
    return 1;
  }
}
