#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "forwarder.h"

namespace korvane::bench {

using TForwarderFactory = std::function<std::unique_ptr<TForwarder>()>;

// For a period of 64 and of 256 frames: starts a private dummy server (48 kHz, in sync mode
// when `sync`, with real-time scheduling when `realtime`), measures each load through a direct
// connection and through a fresh forwarder of each factory, and prints every run and what each
// forwarder adds to the direct one. Throws std::exception.
void RunLatencyComparison(const std::vector<TForwarderFactory>& forwarders, bool sync,
                          bool realtime);

}  // namespace korvane::bench
