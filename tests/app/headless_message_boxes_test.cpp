/*
 * Checks the message boxes used without a display: each box is written to a stream as text, and
 * questions are answered at once by a fixed policy. The second constructor argument sets that
 * policy, agreeing when true and refusing by default. The tests compare the exact text, the button
 * returned, or both.
 */
#include "app/headless_message_boxes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace korvane {
namespace {

TEST(HeadlessMessageBoxes, WriteTheTextAndAnswerWithoutAsking) {
  std::ostringstream out;
  THeadlessMessageBoxes refusing(out);
  // CR LF inside a text comes out as a plain LF, and a box with only OK gets no "Answered" line.
  InfoBox(refusing, "Line one\r\nLine two");
  ErrorBox(refusing, "Broken");
  EXPECT_FALSE(ConfirmBox(refusing, "Open it now?"));
  EXPECT_EQ(out.str(),
            "Information: Line one\nLine two\nError: Broken\n"
            "Confirmation: Open it now?\nAnswered: No\n");

  std::ostringstream agreed;
  THeadlessMessageBoxes accepting(agreed, true);
  EXPECT_TRUE(ConfirmBox(accepting, "Open it now?"));
  EXPECT_EQ(agreed.str(), "Confirmation: Open it now?\nAnswered: Yes\n");
}

// A text that already names its kind must not read "Error: Error: ...".
TEST(HeadlessMessageBoxes, TheTypeIsWrittenOnce) {
  struct TCase {
    TBoxType Type;
    const char* Text;
    const char* Expected;
  };
  // The prefix is left out only if the text starts with the box's own type and a colon, in upper
  // or lower case. "Error showing" has no colon and "Error:" in an Information box is another
  // type, so both still get one.
  const TCase cases[] = {
      {TBoxType::Error, "Error: Virtual MIDI bus driver not installed.\r\nPlease run it",
       "Error: Virtual MIDI bus driver not installed.\nPlease run it\n"},
      {TBoxType::Error, "ERROR:\r\nQueue full", "ERROR:\nQueue full\n"},
      {TBoxType::Warning, "Warning: malformed", "Warning: malformed\n"},
      {TBoxType::Error,
       "Error showing the following file:", "Error: Error showing the following file:\n"},
      {TBoxType::Information, "Error: not an information",
       "Information: Error: not an information\n"},
  };
  for (const TCase& c : cases) {
    std::ostringstream out;
    THeadlessMessageBoxes(out).DelayedMessageBox(c.Text, c.Type, kButtonOk, 0);
    EXPECT_EQ(out.str(), c.Expected) << c.Text;
  }
}

TEST(HeadlessMessageBoxes, AnswersByTheButtonsOffered) {
  struct TCase {
    unsigned Buttons;
    TBoxButton Refusing;
    TBoxButton Agreeing;
  };
  // Refusing picks No before Cancel, and Abort where neither is offered; agreeing picks Yes, OK or
  // Retry. With no buttons at all, or with no way to refuse as in OK and Retry, the answer is OK.
  const TCase cases[] = {
      {kButtonOk, kButtonOk, kButtonOk},
      {0, kButtonOk, kButtonOk},
      {kButtonOk | kButtonCancel, kButtonCancel, kButtonOk},
      {kButtonYes | kButtonNo | kButtonCancel, kButtonNo, kButtonYes},
      {kButtonAbort | kButtonRetry | kButtonIgnore, kButtonAbort, kButtonRetry},
      {kButtonOk | kButtonRetry, kButtonOk, kButtonOk},
  };
  std::ostringstream out;
  THeadlessMessageBoxes refusing(out);
  THeadlessMessageBoxes accepting(out, true);
  for (const TCase& c : cases) {
    EXPECT_EQ(refusing.DelayedMessageBox("?", TBoxType::Warning, c.Buttons, 1000), c.Refusing)
        << c.Buttons;
    EXPECT_EQ(accepting.DelayedMessageBox("?", TBoxType::Warning, c.Buttons, 0), c.Agreeing)
        << c.Buttons;
  }
}

TEST(HeadlessMessageBoxes, CheckBoxKeepsItsState) {
  std::ostringstream out;
  THeadlessMessageBoxes boxes(out);
  // Starts as true so that a box that cleared the caller's flag would be noticed; the state is
  // also printed as [x].
  bool checked = true;
  EXPECT_EQ(boxes.CheckBoxMessageBox("Quit?", TBoxType::Confirmation,
                                     kButtonYes | kButtonNo | kButtonCancel, checked,
                                     "Do not ask in future"),
            kButtonNo);
  EXPECT_TRUE(checked);
  EXPECT_EQ(out.str(), "Confirmation: Quit?\n[x] Do not ask in future\nAnswered: No\n");
}

}  // namespace
}  // namespace korvane
