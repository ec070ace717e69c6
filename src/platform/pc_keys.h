#pragma once

#include <cstdint>
#include <optional>

// The key identity that projects store: virtual-key codes and PC set-1 scan codes, mapped as
// on a US keyboard layout, and the Linux input key codes of the same keys (X keycodes on
// servers with evdev numbering are these plus 8).
namespace korvane::pc_keys {

// Bit 8 of a mapped scan code: the key sends the E0 prefix.
inline constexpr uint32_t kExtendedBit = 0x100;

struct TKeyPosition {
  uint8_t Scan = 0;
  bool Extended = false;
  bool operator==(const TKeyPosition&) const = default;
};

namespace detail {

struct TVkScan {
  uint8_t VirtualKey;
  uint8_t Scan;
  bool Extended;
};

// The virtual key each key position of the US layout produces, the first entry of a virtual
// key being its own position.
inline constexpr TVkScan kVkScan[] = {
    {0x08, 0x0E, false}, {0x09, 0x0F, false}, {0x0C, 0x4C, false}, {0x0D, 0x1C, false},
    {0x10, 0x2A, false}, {0x11, 0x1D, false}, {0x12, 0x38, false}, {0x13, 0x45, false},
    {0x14, 0x3A, false}, {0x1B, 0x01, false}, {0x20, 0x39, false}, {0x21, 0x49, true},
    {0x22, 0x51, true},  {0x23, 0x4F, true},  {0x24, 0x47, true},  {0x25, 0x4B, true},
    {0x26, 0x48, true},  {0x27, 0x4D, true},  {0x28, 0x50, true},  {0x2C, 0x37, true},
    {0x2D, 0x52, true},  {0x2E, 0x53, true},  {0x30, 0x0B, false}, {0x31, 0x02, false},
    {0x32, 0x03, false}, {0x33, 0x04, false}, {0x34, 0x05, false}, {0x35, 0x06, false},
    {0x36, 0x07, false}, {0x37, 0x08, false}, {0x38, 0x09, false}, {0x39, 0x0A, false},
    {0x41, 0x1E, false}, {0x42, 0x30, false}, {0x43, 0x2E, false}, {0x44, 0x20, false},
    {0x45, 0x12, false}, {0x46, 0x21, false}, {0x47, 0x22, false}, {0x48, 0x23, false},
    {0x49, 0x17, false}, {0x4A, 0x24, false}, {0x4B, 0x25, false}, {0x4C, 0x26, false},
    {0x4D, 0x32, false}, {0x4E, 0x31, false}, {0x4F, 0x18, false}, {0x50, 0x19, false},
    {0x51, 0x10, false}, {0x52, 0x13, false}, {0x53, 0x1F, false}, {0x54, 0x14, false},
    {0x55, 0x16, false}, {0x56, 0x2F, false}, {0x57, 0x11, false}, {0x58, 0x2D, false},
    {0x59, 0x15, false}, {0x5A, 0x2C, false}, {0x5B, 0x5B, true},  {0x5C, 0x5C, true},
    {0x5D, 0x5D, true},  {0x5F, 0x5F, true},  {0x60, 0x52, false}, {0x61, 0x4F, false},
    {0x62, 0x50, false}, {0x63, 0x51, false}, {0x64, 0x4B, false}, {0x65, 0x4C, false},
    {0x66, 0x4D, false}, {0x67, 0x47, false}, {0x68, 0x48, false}, {0x69, 0x49, false},
    {0x6A, 0x37, false}, {0x6B, 0x4E, false}, {0x6D, 0x4A, false}, {0x6E, 0x53, false},
    {0x6F, 0x35, true},  {0x70, 0x3B, false}, {0x71, 0x3C, false}, {0x72, 0x3D, false},
    {0x73, 0x3E, false}, {0x74, 0x3F, false}, {0x75, 0x40, false}, {0x76, 0x41, false},
    {0x77, 0x42, false}, {0x78, 0x43, false}, {0x79, 0x44, false}, {0x7A, 0x57, false},
    {0x7B, 0x58, false}, {0x7C, 0x64, false}, {0x7D, 0x65, false}, {0x7E, 0x66, false},
    {0x7F, 0x67, false}, {0x80, 0x68, false}, {0x81, 0x69, false}, {0x82, 0x6A, false},
    {0x83, 0x6B, false}, {0x84, 0x6C, false}, {0x85, 0x6D, false}, {0x86, 0x6E, false},
    {0x87, 0x76, false}, {0x90, 0x45, true},  {0x91, 0x46, false}, {0xA0, 0x2A, false},
    {0xA1, 0x36, false}, {0xA2, 0x1D, false}, {0xA3, 0x1D, true},  {0xA4, 0x38, false},
    {0xA5, 0x38, true},  {0xA6, 0x6A, true},  {0xA7, 0x69, true},  {0xA8, 0x67, true},
    {0xA9, 0x68, true},  {0xAA, 0x65, true},  {0xAB, 0x66, true},  {0xAC, 0x32, true},
    {0xAD, 0x20, true},  {0xAE, 0x2E, true},  {0xAF, 0x30, true},  {0xB0, 0x19, true},
    {0xB1, 0x10, true},  {0xB2, 0x24, true},  {0xB3, 0x22, true},  {0xB4, 0x6C, true},
    {0xB5, 0x6D, true},  {0xB6, 0x6B, true},  {0xB7, 0x21, true},  {0xBA, 0x27, false},
    {0xBB, 0x0D, false}, {0xBC, 0x33, false}, {0xBD, 0x0C, false}, {0xBE, 0x34, false},
    {0xBF, 0x35, false}, {0xC0, 0x29, false}, {0xDB, 0x1A, false}, {0xDC, 0x2B, false},
    {0xDD, 0x1B, false}, {0xDE, 0x28, false}, {0xE2, 0x56, false}, {0xEE, 0x5A, false},
    {0xF9, 0x5D, false},
};

// Scan codes whose key, without the E0 prefix, is not the first virtual key of that position
// above: the keys that left and right share, the keypad without Num Lock, and Num Lock.
inline constexpr TVkScan kScanOnly[] = {
    {0x10, 0x36, false}, {0x11, 0x1D, false}, {0x12, 0x38, false}, {0x24, 0x47, false},
    {0x26, 0x48, false}, {0x21, 0x49, false}, {0x25, 0x4B, false}, {0x27, 0x4D, false},
    {0x23, 0x4F, false}, {0x28, 0x50, false}, {0x22, 0x51, false}, {0x2D, 0x52, false},
    {0x2E, 0x53, false}, {0x6A, 0x37, false}, {0xBF, 0x35, false}, {0x90, 0x45, false},
};

struct TScanCode {
  uint8_t Scan;
  bool Extended;
  uint16_t Code;
};

// Positions whose Linux key code is not the scan code itself. Pause and Num Lock share scan
// code 45, told apart by the extended flag as key messages report them.
inline constexpr TScanCode kLinuxCodes[] = {
    {0x45, false, 119}, {0x45, true, 69},   {0x64, false, 183}, {0x65, false, 184},
    {0x66, false, 185}, {0x67, false, 186}, {0x68, false, 187}, {0x69, false, 188},
    {0x6A, false, 189}, {0x6B, false, 190}, {0x6C, false, 191}, {0x6D, false, 192},
    {0x6E, false, 193}, {0x76, false, 194}, {0x70, false, 93},  {0x73, false, 89},
    {0x79, false, 92},  {0x7B, false, 94},  {0x7D, false, 124}, {0x1C, true, 96},
    {0x1D, true, 97},   {0x35, true, 98},   {0x37, true, 99},   {0x38, true, 100},
    {0x47, true, 102},  {0x48, true, 103},  {0x49, true, 104},  {0x4B, true, 105},
    {0x4D, true, 106},  {0x4F, true, 107},  {0x50, true, 108},  {0x51, true, 109},
    {0x52, true, 110},  {0x53, true, 111},  {0x5B, true, 125},  {0x5C, true, 126},
    {0x5D, true, 127},  {0x5E, true, 116},  {0x5F, true, 142},  {0x63, true, 143},
    {0x20, true, 113},  {0x2E, true, 114},  {0x30, true, 115},  {0x22, true, 164},
    {0x24, true, 166},  {0x19, true, 163},  {0x10, true, 165},  {0x6C, true, 155},
    {0x6D, true, 226},  {0x65, true, 217},  {0x66, true, 156},  {0x32, true, 172},
    {0x67, true, 173},  {0x68, true, 128},  {0x69, true, 159},  {0x6A, true, 158},
    {0x21, true, 140},  {0x6B, true, 157},
};

// The non-extended positions whose code is the scan code itself.
inline constexpr uint8_t kLastPlainScan = 0x58;

// Keypad keys that give digits while Num Lock is on: scan code, virtual key.
inline constexpr TVkScan kNumLockKeypad[] = {
    {0x67, 0x47, false}, {0x68, 0x48, false}, {0x69, 0x49, false}, {0x64, 0x4B, false},
    {0x65, 0x4C, false}, {0x66, 0x4D, false}, {0x61, 0x4F, false}, {0x62, 0x50, false},
    {0x63, 0x51, false}, {0x60, 0x52, false}, {0x6E, 0x53, false},
};

}  // namespace detail

// The key's set-1 scan code with kExtendedBit when it sends the E0 prefix; 0 when the layout
// has no such key.
constexpr uint32_t VirtualKeyToScan(uint32_t virtualKey) {
  for (const detail::TVkScan& key : detail::kVkScan) {
    if (key.VirtualKey == virtualKey) return key.Scan | (key.Extended ? kExtendedBit : 0);
  }
  return 0;
}

// The virtual key of a scan code, left and right keys not told apart, the keypad as without
// Num Lock; 0 when none.
constexpr uint32_t ScanToVirtualKey(uint32_t scan) {
  for (const detail::TVkScan& key : detail::kScanOnly) {
    if (key.Scan == scan) return key.VirtualKey;
  }
  for (const detail::TVkScan& key : detail::kVkScan) {
    if (key.Scan == scan && !key.Extended) return key.VirtualKey;
  }
  return 0;
}

// The virtual key that a key message carries for a key position: left and right Shift, Ctrl
// and Alt as the shared keys, the keypad by the Num Lock state; 0 when none.
constexpr uint8_t KeyMessageVirtualKey(TKeyPosition key, bool numLock) {
  if (!key.Extended) {
    if (key.Scan == 0x45) return 0x13;
    if (numLock) {
      for (const detail::TVkScan& pad : detail::kNumLockKeypad) {
        if (pad.Scan == key.Scan) return pad.VirtualKey;
      }
    }
    return static_cast<uint8_t>(ScanToVirtualKey(key.Scan));
  }
  if (key.Scan == 0x1D) return 0x11;
  if (key.Scan == 0x38) return 0x12;
  if (key.Scan == 0x1C) return 0x0D;
  if (key.Scan == 0x45) return 0x90;
  for (const detail::TVkScan& entry : detail::kVkScan) {
    if (entry.Scan == key.Scan && entry.Extended) return entry.VirtualKey;
  }
  return 0;
}

// The Linux input key code of a key position; 0 when none.
constexpr uint16_t LinuxKeyCode(TKeyPosition key) {
  for (const detail::TScanCode& entry : detail::kLinuxCodes) {
    if (entry.Scan == key.Scan && entry.Extended == key.Extended) return entry.Code;
  }
  if (!key.Extended && key.Scan >= 1 && key.Scan <= detail::kLastPlainScan) return key.Scan;
  return 0;
}

// The key position of a Linux input key code.
constexpr std::optional<TKeyPosition> KeyPositionOfLinuxCode(uint16_t code) {
  for (const detail::TScanCode& entry : detail::kLinuxCodes) {
    if (entry.Code == code) return TKeyPosition{entry.Scan, entry.Extended};
  }
  if (code >= 1 && code <= detail::kLastPlainScan) {
    const TKeyPosition plain{static_cast<uint8_t>(code), false};
    if (LinuxKeyCode(plain) == code) return plain;
  }
  return std::nullopt;
}

}  // namespace korvane::pc_keys
