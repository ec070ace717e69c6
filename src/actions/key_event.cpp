/*
 * Turns key messages and text-form numbers into key records and events, and decides whether two
 * keys are the same. A TKeyEvent first takes the codes it is given, then Normalise fills in a
 * missing one through the keyboard, and MakeName runs last because it looks the name up by the
 * completed codes. Without a keyboard, Map yields 0 and the missing code stays as it is.
 */
#include "actions/key_event.h"

#include <cstdio>

#include "actions/key_name_table.h"
#include "platform/keyboard.h"

namespace korvane {

namespace {

constexpr size_t kKeyNameLimit = 59;

uint32_t Map(uint32_t code, TKeyboard::TMapType type) {
  TKeyboard* keyboard = GetKeyboard();
  return keyboard != nullptr ? keyboard->MapVirtualKey(code, type) : 0;
}

bool IsUnknown(uint16_t virtualKey) {
  return virtualKey == 0 || virtualKey == TKeyEvent::kUnknownKey;
}

// The order of the arguments matters. Virtual key 255 with scan code 30 matches virtual key 65
// with scan code 30, but the other way round 65 is compared with 255 and fails.
bool SameCodes(uint16_t virtualKey, uint16_t scanCode, bool extended, uint16_t otherVirtualKey,
               uint16_t otherScanCode, bool otherExtended) {
  if (extended != otherExtended) return false;
  return !IsUnknown(virtualKey) ? virtualKey == otherVirtualKey : scanCode == otherScanCode;
}

}  // namespace

// For example, flags 0xC01E0001 give repeat count 1, scan code 0x1E, and both WasDown and
// Released, which together mean a key-up.
TKeyStrokeInfo KeyStrokeInfoFromMessage(uint8_t virtualKey, uint32_t flags) {
  TKeyStrokeInfo info;
  info.RepeatCount = static_cast<uint16_t>(flags & 0xFFFF);
  info.ScanCode = static_cast<uint8_t>(flags >> 16);
  info.Extended = (flags & (1u << 24)) != 0;
  info.AltDown = (flags & (1u << 29)) != 0;
  info.WasDown = (flags & (1u << 30)) != 0;
  info.Released = (flags & (1u << 31)) != 0;
  info.VirtualKey = virtualKey;
  if (info.VirtualKey == 0) {
    info.VirtualKey = static_cast<uint8_t>(Map(info.ScanCode, TKeyboard::kScanToVk));
  }
  if (info.VirtualKey != 0) {
    const uint32_t character = Map(info.VirtualKey, TKeyboard::kVkToChar);
    if (character != 0) {
      info.Character[0] = static_cast<char>(character & 0xFF);
      // The top bit of the mapped character marks a dead key; the character itself is in the low
      // byte.
      info.DeadKey = (character & 0x80000000u) != 0;
    }
  }
  return info;
}

TKeyEvent::TKeyEvent(const TKeyStrokeInfo& info)
    : VirtualKey(info.VirtualKey),
      ScanCode(info.ScanCode),
      Extended(info.Extended),
      KeyUp(info.WasDown && info.Released),
      ScanCodeOnly(info.VirtualKey == kUnknownKey && info.ScanCode != 0) {
  Normalise();
  MakeName();
}

TKeyEvent::TKeyEvent(const TKeyEvent& other)
    : VirtualKey(other.VirtualKey),
      ScanCode(other.ScanCode),
      Extended(other.Extended),
      KeyUp(other.KeyUp),
      ScanCodeOnly(other.ScanCodeOnly) {
  Normalise();
  MakeName();
}

// 0x241 is the key-up of virtual key 0x41; 0x41E is scan code 0x1E pressed, with the virtual key
// set to 255.
TKeyEvent TKeyEvent::FromTextNumber(uint32_t number) {
  TKeyEvent event;
  if ((number & 0x400) != 0) {
    event.ScanCode = static_cast<uint16_t>(number & 0xFF);
    event.VirtualKey = kUnknownKey;
    event.ScanCodeOnly = true;
  } else {
    event.VirtualKey = static_cast<uint16_t>(number & 0xFF);
  }
  event.Extended = (number & 0x100) != 0;
  event.KeyUp = (number & 0x200) != 0;
  event.Normalise();
  event.MakeName();
  return event;
}

bool TKeyEvent::StoresScanCode() const {
  return IsUnknown(VirtualKey) || ScanCodeOnly;
}

uint32_t TKeyEvent::TextNumber() const {
  const bool scan = StoresScanCode();
  uint32_t number = (scan ? ScanCode : VirtualKey) & 0xFF;
  if (Extended) number |= 0x100;
  if (KeyUp) number |= 0x200;
  if (scan) number |= 0x400;
  return number;
}

void TKeyEvent::Normalise() {
  if (ScanCode == 0) {
    const uint32_t scan = Map(VirtualKey, TKeyboard::kVkToScan);
    // The mapping can add the extended flag but does not clear one: 0x11D gives scan code 0x1D and
    // Extended.
    if ((scan & 0x100) != 0) Extended = true;
    ScanCode = static_cast<uint16_t>(scan & 0xFF);
  }
  // ScanCodeOnly keeps the virtual key unknown, so the event goes on being compared and saved by
  // its scan code.
  if (IsUnknown(VirtualKey) && !ScanCodeOnly) {
    const uint32_t virtualKey = Map(ScanCode, TKeyboard::kScanToVk);
    if (virtualKey != 0) VirtualKey = static_cast<uint16_t>(virtualKey);
  }
}

void TKeyEvent::MakeName() {
  const TKeyNameTable& table = KeyNameTable();
  Name.clear();
  // The first entry with the same scan code and flag ends the search. If its name is empty, the
  // virtual key's entry, the keyboard and at last a text such as "[VK 200 X]" are tried in turn.
  for (const TKeyNameEntry& entry : table) {
    if (entry.ScanCode == ScanCode && entry.Extended == Extended) {
      Name = entry.Name;
      break;
    }
  }
  if (!Name.empty()) return;
  if (VirtualKey < 256 && table[VirtualKey].Name[0] != 0) {
    Name = table[VirtualKey].Name;
    return;
  }
  if (ScanCode != 0) {
    if (TKeyboard* keyboard = GetKeyboard()) {
      // The scan code and the extended flag go where a key message's flags word has them, in bits
      // 16 up and bit 24.
      Name = keyboard->KeyNameText((uint32_t{ScanCode} << 16) | (Extended ? 1u << 24 : 0),
                                   kKeyNameLimit);
      if (!Name.empty()) return;
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, StoresScanCode() ? "[scan %d%s]" : "[VK %d%s]",
                StoresScanCode() ? ScanCode : VirtualKey, Extended ? " X" : "");
  Name = text;
}

bool SameKey(const TKeyEvent& a, const TKeyEvent& b) {
  return SameCodes(a.VirtualKey, a.ScanCode, a.Extended, b.VirtualKey, b.ScanCode, b.Extended);
}

bool MatchesKeyStroke(const TKeyEvent& event, const TKeyStrokeInfo& info) {
  return SameCodes(event.VirtualKey, event.ScanCode, event.Extended, info.VirtualKey, info.ScanCode,
                   info.Extended);
}

}  // namespace korvane
