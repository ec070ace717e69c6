#pragma once

#include <cstdint>
#include <string_view>

namespace korvane {

// One key transition as the keystroke input delivers it; a plain record, copied by value into
// incoming key events. A first key-down has neither WasDown nor Released, an auto-repeat
// key-down WasDown only, a key-up both.
struct TKeyStrokeInfo {
  uint16_t RepeatCount = 0;
  uint8_t ScanCode = 0;
  bool Extended = false;
  bool AltDown = false;
  bool WasDown = false;
  bool Released = false;
  uint8_t VirtualKey = 0;
  // The character the key produces, empty when it produces none.
  char Character[2] = {};
  bool DeadKey = false;

  std::string_view CharacterText() const { return {Character, Character[0] != 0 ? 1u : 0u}; }
};

}  // namespace korvane
