#pragma once

#include <cstdint>

namespace korvane {

// Turns wheel amounts into whole notches of 120 units. The part of an amount below a notch is
// carried to the next one, as programs that receive fine wheel amounts add them up: two turns
// of 60 give one notch, 60 and then -60 give none.
class TWheelNotches {
 public:
  static constexpr int32_t kUnitsPerNotch = 120;

  // Notches to send now; positive forward.
  int32_t Add(int32_t delta) {
    rest_ += delta;
    const int64_t notches = rest_ / kUnitsPerNotch;
    rest_ -= notches * kUnitsPerNotch;
    return static_cast<int32_t>(notches);
  }

 private:
  int64_t rest_ = 0;
};

}  // namespace korvane
