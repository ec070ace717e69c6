#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvane {

struct TKeyNameEntry {
  uint16_t VirtualKey = 0;
  uint16_t ScanCode = 0;
  bool Extended = false;
  const char* Name = "";
};

// Entries 0..255 belong to the virtual key of their index; entry 256 is the keypad's Return.
inline constexpr size_t kKeyNameCount = 257;
using TKeyNameTable = std::array<TKeyNameEntry, kKeyNameCount>;

const TKeyNameTable& KeyNameTable();

}  // namespace korvane
