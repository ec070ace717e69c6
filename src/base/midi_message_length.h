#pragma once

#include <cstdint>

namespace korvane {

// The length of a short MIDI message by its status byte; 0 for a data byte.
constexpr uint8_t MidiMessageLength(uint8_t status) {
  if (status < 0x80) return 0;
  if (status < 0xC0 || (status >= 0xE0 && status < 0xF0)) return 3;
  if (status < 0xE0) return 2;
  if (status == 0xF1 || status == 0xF3) return 2;
  if (status == 0xF2) return 3;
  return 1;
}

}  // namespace korvane
