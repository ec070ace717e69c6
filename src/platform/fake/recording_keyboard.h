#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace korvane {

// Maps keys as the US layout does, answers characters and key names from its tables, and
// records each emulated key as a line: "down 11 1D", "up 25 4B X" (virtual key, scan code,
// " X" for an extended key, in hex).
class TRecordingKeyboard final : public TKeyboard {
 public:
  TRecordingKeyboard();

  uint32_t MapVirtualKey(uint32_t code, TMapType mapType) override;
  std::string KeyNameText(uint32_t keyParam, size_t limit) override;
  // Records without allocating while fewer than the reserved number of lines are recorded.
  void SendKey(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) override;
  std::optional<TKeyRepeatSettings> RepeatSettings() override { return Repeat; }

  std::vector<std::string> Calls() const;
  void ClearCalls();

  // Virtual key -> MapVirtualKey answer for kVkToChar; A-Z and 0-9 are there at the start.
  std::map<uint32_t, uint32_t> Characters;
  // Key parameter -> name.
  std::map<uint32_t, std::string> KeyNames;
  std::optional<TKeyRepeatSettings> Repeat;

 private:
  mutable std::mutex lock_;
  std::vector<std::string> calls_;
};

}  // namespace korvane
