#pragma once

#include <cstdint>
#include <string>

#include "engine/key_stroke_info.h"

namespace korvane {

// The record of one key transition from the virtual key and the 32-bit flags word of a key
// message (repeat count, scan code, extended, context, previous state, transition state).
TKeyStrokeInfo KeyStrokeInfoFromMessage(uint8_t virtualKey, uint32_t flags);

// One event of a key sequence. Every way of building one fills in the missing code from the
// other through the keyboard and names the key.
class TKeyEvent {
 public:
  static constexpr uint16_t kUnknownKey = 255;

  explicit TKeyEvent(const TKeyStrokeInfo& info);
  // The event's own codes only; they are normalised and named again.
  TKeyEvent(const TKeyEvent& other);
  TKeyEvent& operator=(const TKeyEvent&) = delete;
  // From the three hex digits' value of the text form: bits 0-7 the code, bit 8 extended,
  // bit 9 key-up, bit 10 the code is a scan code.
  static TKeyEvent FromTextNumber(uint32_t number);

  // The text form's number for this event.
  uint32_t TextNumber() const;
  // Bits 0-7 of the text form hold a scan code.
  bool StoresScanCode() const;

  uint16_t VirtualKey = 0;
  uint16_t ScanCode = 0;
  bool Extended = false;
  bool KeyUp = false;
  std::string Name;
  bool ScanCodeOnly = false;

 private:
  TKeyEvent() = default;
  void Normalise();
  void MakeName();
};

// Whether b is the key of a: a's virtual key decides unless it is unknown, then its scan code.
bool SameKey(const TKeyEvent& a, const TKeyEvent& b);
bool MatchesKeyStroke(const TKeyEvent& event, const TKeyStrokeInfo& info);

}  // namespace korvane
