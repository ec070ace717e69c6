#pragma once

#include <array>
#include <memory>

#include "platform/keyboard.h"
#include "platform/x11/x11_connection.h"

namespace korvane {

// The keyboard of an X display with evdev key numbering: scan codes map to keycodes through
// the Linux key codes, characters and key names come from the XKB map, keys are emulated with
// XTest and the repeat settings come from XKB. Emulation has a connection of its own, so that
// the dispatcher and timer threads never wait for a query of the main thread.
//
// A key pressed while this keyboard holds it down is let go and pressed again, since the server
// drops a press of a key that is down; the application sees a repetition as it sees the
// server's own. While this keyboard holds a key, the server's own repeat of that key is off, so
// that only the repetitions the caller sends (at its delay and speed) arrive; releasing the key,
// or closing the keyboard, gives it back.
class TX11Keyboard final : public TKeyboard {
 public:
  // None when the display cannot be opened or has no XTest or XKB.
  static std::unique_ptr<TX11Keyboard> Open(const char* displayName);
  ~TX11Keyboard() override;
  TX11Keyboard(const TX11Keyboard&) = delete;
  TX11Keyboard& operator=(const TX11Keyboard&) = delete;

  uint32_t MapVirtualKey(uint32_t code, TMapType mapType) override;
  std::string KeyNameText(uint32_t keyParam, size_t limit) override;
  void SendKey(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) override;
  std::optional<TKeyRepeatSettings> RepeatSettings() override;

 private:
  TX11Keyboard(std::unique_ptr<TX11Connection> input, std::unique_ptr<TX11Connection> queries)
      : input_(std::move(input)), queries_(std::move(queries)) {}
  // The level-1 keysym of the key at this scan code, 0 when none.
  unsigned long KeysymOfScan(uint8_t scan, bool extended);
  // Under the input connection's lock.
  void Press(unsigned keycode);
  void Release(unsigned keycode);

  std::unique_ptr<TX11Connection> input_;
  std::unique_ptr<TX11Connection> queries_;
  // By keycode, under the input connection's lock: held down by this keyboard, and whose
  // server repeat it switched off.
  std::array<bool, 256> held_{};
  std::array<bool, 256> repeatOff_{};
};

}  // namespace korvane
