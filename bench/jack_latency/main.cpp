// Latency and losses of MIDI through JACK, against a direct connection measured in the same
// run: a private dummy server per period, probe clients that send numbered notes and receive
// them, and the forwarders of forwarder.h. Usage: jack_latency [--sync]
#include <cstdio>
#include <cstring>
#include <exception>

#include "forwarder.h"
#include "latency_comparison.h"

int main(int argc, char** argv) {
  const bool sync = argc > 1 && std::strcmp(argv[1], "--sync") == 0;
  try {
    korvane::bench::RunLatencyComparison(
        {korvane::bench::CreateJackPassThrough, korvane::bench::CreateKorvaneChain}, sync);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "jack_latency: %s\n", error.what());
    return 1;
  }
}
