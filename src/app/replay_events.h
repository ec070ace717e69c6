#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace korvane {

// One line of an events file: bytes injected into an input device at a time since the replay
// started.
struct TReplayEvent {
  uint32_t TimeMs = 0;
  std::string Device;
  std::vector<uint8_t> Bytes;
};

// Lines "<time_ms> <device> <hex bytes>"; blank lines and "#" comments are skipped; a device
// name with blanks is double-quoted. Raises EReadError naming the line of the first fault.
std::vector<TReplayEvent> ReadReplayEvents(std::istream& in);

}  // namespace korvane
