#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

class TMidiAliasList;

// What MIDI outgoing actions send through; the MIDI manager implements it.
// Called on the thread that runs the action (MIDI input, timer, dispatcher or main thread):
// implementations must not allocate, block on the GUI or wait for the main thread.
class TMidiSendTarget {
 public:
  virtual ~TMidiSendTarget() = default;
  // Sends to the resolved output ports of the list's output aliases, or to every open output
  // when `aliases` is none. True when at least one open port took the message.
  // `message`: status byte in bits 0-7, data bytes in bits 8-15 and 16-23.
  virtual bool SendShort(const TMidiAliasList* aliases, uint32_t message) = 0;
  virtual bool SendLong(const TMidiAliasList* aliases, const uint8_t* data, size_t length) = 0;
};

}  // namespace korvane
