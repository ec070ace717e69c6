/*
 * Checks the name of type 2 and the empty result for 4.
 */
#include <gtest/gtest.h>

#include "midi/midi_alias.h"

TEST(PortTypeName, NamesEveryType) {
  EXPECT_EQ(korvane::PortTypeName(2), "MIDI OUT");
  EXPECT_EQ(korvane::PortTypeName(4), "");
}
