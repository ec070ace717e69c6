/*
 * Finds the X keycode of a PC scan code and uses it in two ways: the mapping and naming calls read
 * the key's level-1 keysym, and SendKey fakes key events. Queries and faked events go over
 * separate connections, each used under its own lock, so a slow query does not hold up a key. Keys
 * held down and server repeats switched off are remembered by keycode from Press to Release. The
 * destructor releases what is still held.
 */
#include "platform/x11/keyboard_x11.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>

#include "platform/pc_keys.h"

namespace korvane {

namespace {

// X keycodes start at 8, so evdev numbering adds 8 to the Linux key code: 30, the A key, becomes
// keycode 38.
constexpr unsigned kEvdevOffset = 8;
// Set in a kVkToChar result to tell a dead key from a key that types the character at once: dead
// acute gives 0x800000B4.
constexpr uint32_t kDeadKeyBit = 0x80000000u;
// Keysyms from here on carry a Unicode code point in their low 24 bits: 0x010000E9 is U+00E9.
constexpr unsigned long kUnicodeKeysym = 0x01000000;

// Returns 0 for a scan code without a Linux key code; adding the offset regardless would turn it
// into keycode 8.
unsigned KeycodeOf(uint8_t scan, bool extended) {
  const uint16_t code = pc_keys::LinuxKeyCode({scan, extended});
  return code != 0 ? code + kEvdevOffset : 0;
}

// The spacing character of a dead key, 0 when it has none in Latin-1.
uint32_t DeadKeyCharacter(unsigned long keysym) {
  switch (keysym) {
    case XK_dead_grave:
      return '`';
    case XK_dead_acute:
      return 0xB4;
    case XK_dead_circumflex:
      return '^';
    case XK_dead_tilde:
      return '~';
    case XK_dead_macron:
      return 0xAF;
    case XK_dead_diaeresis:
      return 0xA8;
    case XK_dead_abovering:
      return 0xB0;
    case XK_dead_cedilla:
      return 0xB8;
    default:
      return 0;
  }
}

// The Latin-1 character of a keysym, 0 when it is none.
uint32_t Latin1(unsigned long keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
    return static_cast<uint32_t>(keysym);
  }
  if (keysym >= kUnicodeKeysym + 0x20 && keysym <= kUnicodeKeysym + 0xFF) {
    return static_cast<uint32_t>(keysym - kUnicodeKeysym);
  }
  // These keysyms are the control character plus 0xFF00, so the low byte is the character:
  // XK_Return, 0xFF0D, gives 13.
  switch (keysym) {
    case XK_BackSpace:
    case XK_Tab:
    case XK_Return:
    case XK_Escape:
      return static_cast<uint32_t>(keysym & 0xFF);
    default:
      return 0;
  }
}

// Letters as capitals, as a key is labelled.
uint32_t Capital(uint32_t character) {
  if (character >= 'a' && character <= 'z') return character - 'a' + 'A';
  // 0xE9 becomes 0xC9. The division sign 0xF7 lies among the small letters but has no capital, and
  // the capital of 0xFF is outside Latin-1, so both stay as they are.
  if (character >= 0xE0 && character <= 0xFE && character != 0xF7) return character - 0x20;
  return character;
}

// Two bytes are enough because the characters passed in are Latin-1: 0xC9 becomes C3 89.
void AppendUtf8(std::string& text, uint32_t character) {
  if (character < 0x80) {
    text += static_cast<char>(character);
  } else {
    text += static_cast<char>(0xC0 | (character >> 6));
    text += static_cast<char>(0x80 | (character & 0x3F));
  }
}

}  // namespace

std::unique_ptr<TX11Keyboard> TX11Keyboard::Open(const char* displayName) {
  std::unique_ptr<TX11Connection> input = TX11Connection::Open(displayName);
  std::unique_ptr<TX11Connection> queries = TX11Connection::Open(displayName);
  if (!input || !queries) return nullptr;
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(input->Get(), &event, &error, &major, &minor)) return nullptr;
  // XkbQueryExtension reads the client's version from these variables and writes the server's
  // back, so the XTest version left in them must be replaced first.
  major = XkbMajorVersion;
  minor = XkbMinorVersion;
  int opcode = 0;
  if (!XkbQueryExtension(queries->Get(), &opcode, &event, &error, &major, &minor)) return nullptr;
  return std::unique_ptr<TX11Keyboard>(new TX11Keyboard(std::move(input), std::move(queries)));
}

unsigned long TX11Keyboard::KeysymOfScan(uint8_t scan, bool extended) {
  const unsigned keycode = KeycodeOf(scan, extended);
  // KeyCode holds eight bits; a larger number would be cut down to the keycode of another key.
  if (keycode == 0 || keycode > 255) return NoSymbol;
  std::lock_guard guard(queries_->Lock());
  if (queries_->Broken()) return NoSymbol;
  return XkbKeycodeToKeysym(queries_->Get(), static_cast<KeyCode>(keycode), 0, 0);
}

uint32_t TX11Keyboard::MapVirtualKey(uint32_t code, TMapType mapType) {
  switch (mapType) {
    case kVkToScan:
      return pc_keys::VirtualKeyToScan(code);
    case kScanToVk:
      return pc_keys::ScanToVirtualKey(code);
    case kVkToChar: {
      const uint32_t scan = pc_keys::VirtualKeyToScan(code);
      if (scan == 0) return 0;
      const unsigned long keysym =
          KeysymOfScan(static_cast<uint8_t>(scan), (scan & pc_keys::kExtendedBit) != 0);
      // Asked before Latin1, which knows no dead keysyms and would answer 0 for them.
      if (const uint32_t dead = DeadKeyCharacter(keysym)) return dead | kDeadKeyBit;
      return Capital(Latin1(keysym));
    }
  }
  return 0;
}

// Bits 16 to 23 of keyParam are the scan code and bit 24 marks an extended key: 0x001E0000 is scan
// code 0x1E, not extended.
std::string TX11Keyboard::KeyNameText(uint32_t keyParam, size_t limit) {
  const unsigned long keysym =
      KeysymOfScan(static_cast<uint8_t>(keyParam >> 16), (keyParam & (1u << 24)) != 0);
  if (keysym == NoSymbol) return {};
  std::string name;
  // Space and the control characters have nothing visible to show, so they take the keysym's name
  // instead, such as "space" or "Return".
  if (const uint32_t character = Capital(Latin1(keysym)); character > 0x20) {
    AppendUtf8(name, character);
  } else {
    std::lock_guard guard(queries_->Lock());
    if (const char* text = XKeysymToString(keysym)) name = text;
  }
  return name.substr(0, limit);
}

// The scan code decides which key is sent; the virtual key counts only when the scan code maps to
// no key. When neither does, nothing is sent.
void TX11Keyboard::SendKey(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) {
  unsigned keycode = KeycodeOf(scanCode, (flags & kExtendedKey) != 0);
  if (keycode == 0) {
    const uint32_t scan = pc_keys::VirtualKeyToScan(virtualKey);
    keycode = KeycodeOf(static_cast<uint8_t>(scan), (scan & pc_keys::kExtendedBit) != 0);
  }
  // Also keeps the index within the 256 entries of held_ and repeatOff_.
  if (keycode == 0 || keycode > 255) return;
  std::lock_guard guard(input_->Lock());
  if (input_->Broken()) return;
  if ((flags & kKeyUp) == 0) {
    Press(keycode);
  } else {
    Release(keycode);
  }
  XFlush(input_->Get());
}

// The server's repeat setting of the key is asked for once, when the key goes down: a round
// trip to the server, never a wait for the main thread.
void TX11Keyboard::Press(unsigned keycode) {
  Display* display = input_->Get();
  if (held_[keycode]) {
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
  } else {
    held_[keycode] = true;
    XKeyboardState state{};
    XGetKeyboardControl(display, &state);
    // The server's repeat flags are one bit per keycode: keycode 38 is bit 6 of byte 4. A key
    // whose repeat was already off is not marked in repeatOff_, so Release does not switch on a
    // repeat that was off before.
    if ((state.auto_repeats[keycode / 8] & (1 << (keycode % 8))) != 0) {
      XKeyboardControl control;
      control.key = static_cast<int>(keycode);
      control.auto_repeat_mode = AutoRepeatModeOff;
      XChangeKeyboardControl(display, KBKey | KBAutoRepeatMode, &control);
      repeatOff_[keycode] = true;
    }
  }
  // Sent after the repeat is switched off, so that the server does not start repeating the key in
  // between.
  XTestFakeKeyEvent(display, keycode, True, CurrentTime);
}

void TX11Keyboard::Release(unsigned keycode) {
  Display* display = input_->Get();
  // The key goes up before its repeat comes back, or the server could repeat it while it is still
  // down.
  XTestFakeKeyEvent(display, keycode, False, CurrentTime);
  held_[keycode] = false;
  if (repeatOff_[keycode]) {
    XKeyboardControl control;
    control.key = static_cast<int>(keycode);
    control.auto_repeat_mode = AutoRepeatModeOn;
    XChangeKeyboardControl(display, KBKey | KBAutoRepeatMode, &control);
    repeatOff_[keycode] = false;
  }
}

// A key left held would stay down on the server, and, its repeat given back, repeat forever.
TX11Keyboard::~TX11Keyboard() {
  std::lock_guard guard(input_->Lock());
  if (input_->Broken()) return;
  for (unsigned keycode = 0; keycode < held_.size(); ++keycode) {
    if (held_[keycode]) Release(keycode);
  }
  XSync(input_->Get(), False);
}

// XKB gives milliseconds; the nearest settings stand for them.
std::optional<TKeyRepeatSettings> TX11Keyboard::RepeatSettings() {
  unsigned delay = 0;
  unsigned interval = 0;
  {
    std::lock_guard guard(queries_->Lock());
    if (queries_->Broken()) return std::nullopt;
    if (!XkbGetAutoRepeatRate(queries_->Get(), XkbUseCoreKbd, &delay, &interval)) {
      return std::nullopt;
    }
  }
  // The speed below divides by the interval.
  if (interval == 0) return std::nullopt;
  TKeyRepeatSettings settings;
  // Steps of 250 ms, numbered from 0 to 3: 660 ms is 2.64 steps, rounded to 3, which gives setting
  // 2.
  settings.Delay = static_cast<uint32_t>(std::clamp(std::lround(delay / 250.0) - 1, 0L, 3L));
  // Repeats per second less 2, held within 0 to 31: an interval of 40 ms is 25 per second and
  // gives 23; 10 ms would give 98 and is cut to 31.
  settings.Speed = static_cast<uint32_t>(std::clamp(std::lround(1000.0 / interval) - 2, 0L, 31L));
  return settings;
}

std::unique_ptr<TKeyboard> CreateSystemKeyboard() {
  return TX11Keyboard::Open(nullptr);
}

}  // namespace korvane
