#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forwarder.h"

namespace korvane::bench {

enum class TLoad {
  Latency,    // 1000 messages a second
  Sustained,  // 100 000 messages, at most 1000 in flight
  Overload,   // every cycle's buffer filled, for a number of cycles
};

const char* LoadName(TLoad load);

struct TRunResult {
  int64_t Sent = 0;
  int64_t Received = 0;  // different messages
  int64_t Lost = 0;
  int64_t Duplicated = 0;
  int64_t OutOfOrder = 0;
  int64_t Unreadable = 0;  // numbers too far from the expected one to place
  int Xruns = 0;
  std::vector<int64_t> LatencyFrames;  // of each message received, sorted
};

// Sends numbered notes 90 HH LL from one probe client through `forwarder` to another probe
// client (two clients, so that the chain has no loop) and collects what arrived when.
TRunResult RunProbe(TForwarder& forwarder, TLoad load, int rate);

}  // namespace korvane::bench
