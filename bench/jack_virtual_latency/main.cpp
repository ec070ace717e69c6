// Latency and losses of MIDI through a virtual port pair on JACK, beside the JACK back end's
// own ports and a direct connection measured in the same run (see jack_latency). Usage:
// jack_virtual_latency [--sync] [--realtime]
#include <cstdio>
#include <cstring>
#include <exception>

#include "latency_comparison.h"
#include "virtual_pair_forwarder.h"

int main(int argc, char** argv) {
  bool sync = false;
  bool realtime = false;
  for (int i = 1; i < argc; ++i) {
    sync = sync || std::strcmp(argv[i], "--sync") == 0;
    realtime = realtime || std::strcmp(argv[i], "--realtime") == 0;
  }
  try {
    korvane::bench::RunLatencyComparison(
        {korvane::bench::CreateJackPassThrough, korvane::bench::CreateVirtualPair}, sync, realtime);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "jack_virtual_latency: %s\n", error.what());
    return 1;
  }
}
