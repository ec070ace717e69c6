#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/midi_message_length.h"
#include "platform/midi_system.h"

namespace korvane {

// The bytes of a packed short message (status in bits 0-7); `size` is 0 for a data byte.
struct TShortBytes {
  std::array<uint8_t, 3> Bytes{};
  size_t Size = 0;
};

constexpr TShortBytes UnpackShortMessage(uint32_t message) {
  TShortBytes out;
  out.Size = MidiMessageLength(static_cast<uint8_t>(message & 0xFF));
  for (size_t i = 0; i < out.Size; ++i)
    out.Bytes[i] = static_cast<uint8_t>(message >> (8 * i));
  return out;
}

// The packed form of a message that does not start with 0xF0; bytes past the third are
// ignored.
constexpr uint32_t PackShortMessage(const uint8_t* bytes, size_t size) {
  uint32_t message = 0;
  for (size_t i = 0; i < size && i < 3; ++i)
    message |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return message;
}

// Whether a received message that starts with `first` is system exclusive data (0xF0 or 0xF7
// first, or a data byte when a sender split a long message) rather than a short message.
constexpr bool IsLongMessageStart(uint8_t first) {
  return first < 0x80 || first == 0xF0 || first == 0xF7;
}

// Calls `send` with each system exclusive message of `bytes` (each piece ending with an F7),
// then with what follows the last F7: a long message may hold several, and a sequencer's
// encoder takes one at a time. Stops at the first piece that `send` refuses.
template <class TSend>
bool SendEachSysexPiece(std::span<const uint8_t> bytes, TSend send) {
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != 0xF7 && i + 1 < bytes.size()) continue;
    if (!send(bytes.subspan(start, i + 1 - start))) return false;
    start = i + 1;
  }
  return true;
}

// Hands one received message to the input's handlers: system exclusive data (0xF0 or 0xF7
// first, or a data byte when a sender split a long message) to Long, anything else packed to
// Short. Empty messages are dropped.
inline void DeliverMessage(const TMidiInputHandlers& handlers, std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  if (IsLongMessageStart(bytes[0])) {
    if (handlers.Long) handlers.Long(bytes);
  } else if (handlers.Short) {
    handlers.Short(PackShortMessage(bytes.data(), bytes.size()));
  }
}

}  // namespace korvane
