#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/line_buffer.h"

namespace korvane {

constexpr size_t kMessageTextShownBytes = 20;

// The log form of a MIDI message: "MIDI 90 40 7F", "MIDI 6 bytes: F0 7E 7F 06 01 F7"; of a
// message longer than 20 bytes the first 19 are shown, then "..." and the last byte.
template <size_t N>
TLineBuffer<N>& AppendMessageText(TLineBuffer<N>& line, const uint8_t* bytes, size_t count) {
  size_t shown = count <= kMessageTextShownBytes ? count : kMessageTextShownBytes - 1;
  if (shown < 4) {
    line.Append("MIDI");
  } else {
    line.Appendf("MIDI %zu bytes:", count);
  }
  line.Append(" ").AppendHexDump(bytes, shown);
  if (count > kMessageTextShownBytes) line.Appendf("...%02X", bytes[count - 1]);
  return line;
}

std::string MessageText(const uint8_t* bytes, size_t count);

}  // namespace korvane
