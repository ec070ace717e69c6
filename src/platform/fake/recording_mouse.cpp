/*
 * Turns each mouse action into a line of text, such as "move by -3 5" or "press Left", and appends
 * it through Record, so that Calls gives the actions in order.
 */
#include "platform/fake/recording_mouse.h"

#include <utility>

namespace korvane {

namespace {

std::string ButtonName(TMouse::TButton button) {
  switch (button) {
    case TMouse::TButton::Left:
      return "Left";
    case TMouse::TButton::Middle:
      return "Middle";
    case TMouse::TButton::Right:
      return "Right";
  }
  // Reached only by a value outside the enumerators, which is still recorded.
  return "?";
}

}  // namespace

void TRecordingMouse::MoveBy(int32_t dx, int32_t dy) {
  Record("move by " + std::to_string(dx) + " " + std::to_string(dy));
}

void TRecordingMouse::MoveToNormalized(uint16_t x, uint16_t y) {
  Record("move to " + std::to_string(x) + " " + std::to_string(y));
}

void TRecordingMouse::Press(TButton button) {
  Record("press " + ButtonName(button));
}

void TRecordingMouse::Release(TButton button) {
  Record("release " + ButtonName(button));
}

void TRecordingMouse::Wheel(int32_t delta) {
  Record("wheel " + std::to_string(delta));
}

std::vector<std::string> TRecordingMouse::Calls() const {
  std::lock_guard guard(lock_);
  return calls_;
}

// The line is built before the lock is taken; with several threads, the order of locking is the
// order in the log.
void TRecordingMouse::Record(std::string call) {
  std::lock_guard guard(lock_);
  calls_.push_back(std::move(call));
}

}  // namespace korvane
