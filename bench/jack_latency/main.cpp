// Latency and losses of MIDI through JACK, against a direct connection measured in the same
// run: a private dummy server per period, probe clients that send numbered notes and receive
// them, and the forwarders of forwarder.h.
// Usage: jack_latency [--sync] [--realtime] [path...]   (paths: the forwarders' names; all
// when none is given)
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "forwarder.h"
#include "latency_comparison.h"

int main(int argc, char** argv) {
  using namespace korvane::bench;
  const std::vector<std::pair<std::string, TForwarderFactory>> paths = {
      {"korvane-jack", CreateJackPassThrough},        {"korvane-chain", CreateKorvaneChain},
      {"korvane-logging", CreateLoggingKorvaneChain}, {"korvane-editing", CreateEditedKorvaneChain},
      {"korvane-sysex", CreateSysexKorvaneChain},
  };
  bool sync = false;
  bool realtime = false;
  std::vector<std::string> chosen;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sync") == 0) {
      sync = true;
    } else if (std::strcmp(argv[i], "--realtime") == 0) {
      realtime = true;
    } else {
      chosen.emplace_back(argv[i]);
    }
  }
  std::vector<TForwarderFactory> forwarders;
  for (const auto& [name, factory] : paths) {
    if (chosen.empty() || std::find(chosen.begin(), chosen.end(), name) != chosen.end())
      forwarders.push_back(factory);
  }
  if (forwarders.empty()) {
    std::fprintf(stderr, "jack_latency: no such path\n");
    return 2;
  }
  try {
    RunLatencyComparison(forwarders, sync, realtime);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "jack_latency: %s\n", error.what());
    return 1;
  }
}
