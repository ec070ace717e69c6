/*
 * Checks the conversion of wheel movement into whole notches of 120 units, with the remainder
 * carried to the next call.
 */
#include "platform/wheel_notches.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvane {
namespace {

TEST(WheelNotches, SendsWholeNotchesAndCarriesTheRest) {
  struct TCase {
    std::vector<int32_t> deltas;
    std::vector<int32_t> notches;
  };
  // Deltas 100, 100, 100, 60 add up to 100, 200, 180, 120 with the carry, giving 0, 1, 1, 1.
  const TCase cases[] = {
      {{120, -120, 240, -360}, {1, -1, 2, -3}},
      {{0, 0}, {0, 0}},
      {{60, 60}, {0, 1}},
      {{60, -60, 60}, {0, 0, 0}},
      {{100, 100, 100, 60}, {0, 1, 1, 1}},
      {{-50, -50, -50}, {0, 0, -1}},
      {{130, -20}, {1, 0}},
      {{32767}, {273}},
      {{-32768, 8}, {-273, 0}},
  };
  for (const TCase& c : cases) {
    // A new object for each case, so no remainder leaks into the next one.
    TWheelNotches wheel;
    std::vector<int32_t> notches;
    for (int32_t delta : c.deltas)
      notches.push_back(wheel.Add(delta));
    EXPECT_EQ(notches, c.notches) << "first delta " << c.deltas.front();
  }
}

}  // namespace
}  // namespace korvane
