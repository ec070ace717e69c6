#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

// The system's keyboard settings in the steps a user picks them: the delay before the first
// repetition 0..3 (250 ms each, plus 250) and the speed 0..31 (characters per second - 2).
struct TKeyRepeatSettings {
  uint32_t Delay = 1;
  uint32_t Speed = 31;
};

// Key mapping, naming and emulated key input. Keys are named by virtual-key code and PC set-1
// scan code whatever the system. Calls may come from any thread; implementations serialise
// them. SendKey is called on the dispatcher and timer threads: it must neither allocate nor
// wait for the main thread.
class TKeyboard {
 public:
  enum TMapType : uint32_t {
    kVkToScan = 0,  // scan code, with bit 8 for an extended key
    kScanToVk = 1,  // virtual key, left and right not told apart
    kVkToChar = 2,  // unshifted character (letters upper case), bit 31 for a dead key
  };
  // keybd_event's flags.
  static constexpr uint32_t kExtendedKey = 1;
  static constexpr uint32_t kKeyUp = 2;

  virtual ~TKeyboard() = default;

  // 0 when there is no answer.
  virtual uint32_t MapVirtualKey(uint32_t code, TMapType mapType) = 0;
  // The key's name for a key parameter (scan code in bits 16..23, bit 24 extended); empty
  // when the system has none. At most `limit` characters.
  virtual std::string KeyNameText(uint32_t keyParam, size_t limit) = 0;
  // Presses or releases the key, identified by its scan code, else by its virtual key.
  virtual void SendKey(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) = 0;
  // None when the system does not tell.
  virtual std::optional<TKeyRepeatSettings> RepeatSettings() = 0;
};

namespace platform_detail {
inline std::atomic<TKeyboard*> gKeyboard{nullptr};
}  // namespace platform_detail

// The process-wide keyboard that keystroke actions use; none until the program (or a test)
// sets one. The setter keeps ownership and must keep the object alive while actions may run.
inline TKeyboard* GetKeyboard() {
  return platform_detail::gKeyboard.load(std::memory_order_acquire);
}
inline void SetKeyboard(TKeyboard* keyboard) {
  platform_detail::gKeyboard.store(keyboard, std::memory_order_release);
}

// The system's keyboard on the default display, or none when there is no display.
std::unique_ptr<TKeyboard> CreateSystemKeyboard();

}  // namespace korvane
