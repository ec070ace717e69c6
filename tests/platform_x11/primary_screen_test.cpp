/*
 * Checks which rectangle PrimaryScreenArea picks from the root area and the reported monitors,
 * with one loop running a table of cases. Among several monitors the one marked primary wins, then
 * the one at the origin; otherwise, and with one monitor or none, the root area is the answer.
 */
#include "platform/x11/primary_screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvane {
namespace {

TEST(PrimaryScreenArea, IsThePrimaryMonitorOnlyWhenThereAreSeveral) {
  const TScreenArea root{0, 0, 3840, 1080};
  const TScreenArea left{0, 0, 1920, 1080};
  const TScreenArea right{1920, 0, 1920, 1080};
  // Lies under the left monitor, so a root that holds all three is 1080 + 1024 = 2104 high.
  const TScreenArea below{0, 1080, 1280, 1024};
  struct TCase {
    const char* name;
    TScreenArea root;
    std::vector<TMonitorArea> monitors;
    TScreenArea expected;
  };
  // A primary without size gives the root, even though another monitor lies at the origin.
  const TCase cases[] = {
      {"no monitors reported", root, {}, root},
      {"one monitor: the whole root as before",
       {0, 0, 1024, 768},
       {{{0, 0, 800, 600}, true}},
       {0, 0, 1024, 768}},
      {"the primary on the right", root, {{left, false}, {right, true}}, right},
      {"the primary on the left", root, {{left, true}, {right, false}}, left},
      {"none primary: the one at the origin", root, {{right, false}, {left, false}}, left},
      {"none primary, none at the origin", root, {{right, false}, {below, false}}, root},
      {"a primary without size", root, {{left, false}, {{1920, 0, 0, 0}, true}}, root},
      {"three, the primary below",
       {0, 0, 3840, 2104},
       {{left, false}, {right, false}, {below, true}},
       below},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(PrimaryScreenArea(test.root, test.monitors), test.expected);
  }
}

}  // namespace
}  // namespace korvane
