/*
 * Feeds short texts to the reader of replay events and compares the events, or the message of the
 * error it raises. A line holds a time in milliseconds, a device name, quoted if it contains
 * blanks, and MIDI bytes as two-digit hex. One test covers the accepted forms and the other the
 * exact wording for each kind of faulty line.
 */
#include "app/replay_events.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/errors.h"

namespace korvane {
namespace {

std::vector<TReplayEvent> Read(const std::string& text) {
  std::istringstream in(text);
  return ReadReplayEvents(in);
}

TEST(ReplayEvents, ReadsTimesQuotedNamesAndBytesSkippingCommentsAndBlankLines) {
  const auto events = Read(
      "# a comment\n"
      "\n"
      "0 Keys 90 40 7f\n"
      "  15\t\"Box In\"  F0 7E 01 F7  \n"
      "15 Keys c0 05\n");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].TimeMs, 0u);
  EXPECT_EQ(events[0].Device, "Keys");
  EXPECT_EQ(events[0].Bytes, (std::vector<uint8_t>{0x90, 0x40, 0x7F}));
  EXPECT_EQ(events[1].TimeMs, 15u);
  EXPECT_EQ(events[1].Device, "Box In");
  EXPECT_EQ(events[1].Bytes, (std::vector<uint8_t>{0xF0, 0x7E, 0x01, 0xF7}));
  // This event has the same time, 15, as the one before it: equal times are accepted, and only a
  // smaller one is a fault.
  EXPECT_EQ(events[2].Bytes, (std::vector<uint8_t>{0xC0, 0x05}));
}

TEST(ReplayEvents, FaultsNameTheirLine) {
  struct TCase {
    const char* Text;
    const char* Message;
  };
  const TCase cases[] = {
      {"x Keys 90", "Line 1: time in milliseconds expected, found \"x\""},
      {"# c\n-5 Keys 90", "Line 2: time in milliseconds expected, found \"-5\""},
      {"10 Keys 90\n5 Keys 90", "Line 2: time goes backwards"},
      {"0", "Line 1: device name missing"},
      {"0 \"Box In 90", "Line 1: closing quote missing"},
      {"0 \"\" 90", "Line 1: device name missing"},
      {"0 \"Box\"90", "Line 1: blank expected after the name"},
      {"0 Keys", "Line 1: MIDI bytes missing"},
      {"0 Keys 9", "Line 1: two-digit hex byte expected, found \"9\""},
      {"0 Keys 90 4G", "Line 1: two-digit hex byte expected, found \"4G\""},
      {"0 Keys 904060", "Line 1: two-digit hex byte expected, found \"904060\""},
  };
  for (const TCase& c : cases) {
    try {
      Read(c.Text);
      // Without this a text that is read without an error would pass unnoticed.
      ADD_FAILURE() << c.Text;
    } catch (const EReadError& error) {
      EXPECT_STREQ(error.what(), c.Message) << c.Text;
    }
  }
}

}  // namespace
}  // namespace korvane
