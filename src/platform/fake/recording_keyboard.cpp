/*
 * Answers key lookups from tables and logs emulated keys as text. Scan code mapping goes straight
 * to pc_keys; characters, key names and the log are read or changed under lock_.
 */
#include "platform/fake/recording_keyboard.h"

#include <cstdio>

#include "platform/pc_keys.h"

namespace korvane {

namespace {

constexpr size_t kReservedCalls = 256;

}  // namespace

TRecordingKeyboard::TRecordingKeyboard() {
  // These virtual keys equal their character codes, so 'A' (0x41) maps to 0x41.
  for (uint32_t key = '0'; key <= '9'; ++key)
    Characters[key] = key;
  for (uint32_t key = 'A'; key <= 'Z'; ++key)
    Characters[key] = key;
  calls_.reserve(kReservedCalls);
}

uint32_t TRecordingKeyboard::MapVirtualKey(uint32_t code, TMapType mapType) {
  switch (mapType) {
    case kVkToScan:
      return pc_keys::VirtualKeyToScan(code);
    case kScanToVk:
      return pc_keys::ScanToVirtualKey(code);
    case kVkToChar: {
      std::lock_guard guard(lock_);
      auto found = Characters.find(code);
      // A key without an entry answers 0, as an unknown map type does.
      return found != Characters.end() ? found->second : 0;
    }
  }
  return 0;
}

std::string TRecordingKeyboard::KeyNameText(uint32_t keyParam, size_t limit) {
  std::lock_guard guard(lock_);
  auto found = KeyNames.find(keyParam);
  return found != KeyNames.end() ? found->second.substr(0, limit) : std::string();
}

void TRecordingKeyboard::SendKey(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) {
  // The longest line, "down FF FF X", takes 13 bytes with its terminator. It is formatted before
  // locking, so the lock covers just the append.
  char line[24];
  std::snprintf(line, sizeof line, "%s %02X %02X%s", (flags & kKeyUp) != 0 ? "up" : "down",
                virtualKey, scanCode, (flags & kExtendedKey) != 0 ? " X" : "");
  std::lock_guard guard(lock_);
  calls_.emplace_back(line);
}

std::vector<std::string> TRecordingKeyboard::Calls() const {
  std::lock_guard guard(lock_);
  return calls_;
}

void TRecordingKeyboard::ClearCalls() {
  std::lock_guard guard(lock_);
  calls_.clear();
}

}  // namespace korvane
