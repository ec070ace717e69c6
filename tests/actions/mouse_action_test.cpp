/*
 * Checks the mouse action from its text form to the calls it makes on a recording mouse. A text is
 * read into a mode and that mode's values, which are written back, described or executed; absolute
 * positions are first scaled from pixels to the range 0 to 65535. The text and scaling tests need
 * no device, whereas the execution tests install a mouse through a global pointer and read the log
 * after delivering its lines.
 */
#include "actions/mouse_action.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "actions/action_registration.h"
#include "base/errors.h"
#include "engine/action_registry.h"
#include "engine/event_records.h"
#include "engine/none_action.h"
#include "engine/translate_params.h"
#include "platform/fake/recording_mouse.h"
#include "support/test_log_outputs.h"

namespace korvane {
namespace {

using test::TRecordingLog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::unique_ptr<TTransMouseAction> Read(std::string_view text) {
  auto action = std::make_unique<TTransMouseAction>(false);
  EXPECT_EQ(action->LoadFromString(text), text.size()) << text;
  return action;
}

TEST(MouseActionText, IsRegisteredUnderItsTag) {
  RegisterAllActions();
  std::unique_ptr<TTransAction> action = CreateAction("Mse10200", false);
  ASSERT_NE(dynamic_cast<TTransMouseAction*>(action.get()), nullptr);
  EXPECT_EQ(action->LoadFromString("Mse10200"), std::string_view("Mse10200").size());
}

TEST(MouseActionText, ReadsWritesAndDescribes) {
  struct TCase {
    std::string text;
    std::string description;
  };
  // After Mse1 come two digits of mode, and the mode sets the length of the rest: two coordinates
  // of four digits for 00 and 01, a two-digit button for 02 to 04, a four-digit wheel step for 05.
  // Numbers are signed, so FFFB is -5, and a negative y means up. A wheel step of 0 is described
  // as backward, since forward needs a step above 0.
  const TCase cases[] = {
      {"Mse100000AFFFB", "Mouse move 10 to right,  5 up"},
      {"Mse100FFFBFFFD", "Mouse move 5 to left,  3 up"},
      {"Mse10000000007", "Mouse move  7 down"},
      {"Mse100FFFB0000", "Mouse move 5 to left "},
      {"Mse10000000000", "Mouse move  "},
      {"Mse101006400C8", "Mouse move to X=100 Y=200"},
      {"Mse101FFFF8000", "Mouse move to X=-1 Y=-32768"},
      {"Mse10200", "Left mouse button click"},
      {"Mse10301", "Middle mouse button down"},
      {"Mse10402", "Right mouse button up"},
      {"Mse1050078", "mouse wheel forward"},
      {"Mse1050001", "mouse wheel forward"},
      {"Mse105FF88", "mouse wheel backward"},
      {"Mse1050000", "mouse wheel backward"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto action = Read(c.text);
    EXPECT_EQ(action->SaveToString(), c.text);
    EXPECT_EQ(action->GetDescription(), c.description);
    EXPECT_EQ(action->GetShortDescription(), c.description);
  }
}

TEST(MouseActionText, ReadsOnlyItsOwnCharactersInEitherCase) {
  TTransMouseAction action(false);
  // Reading stops where the mode's values end, so text that follows, here None, is left to the
  // caller: 4 + 2 + 2 characters are used.
  EXPECT_EQ(action.LoadFromString("Mse10200None"), 8u);
  EXPECT_EQ(action.LoadFromString("Mse105ff88None"), 10u);
  EXPECT_EQ(action.WheelDelta, -120);
  EXPECT_EQ(action.LoadFromString("Mse101ab12cd34XYZ"), 14u);
  EXPECT_EQ(action.SaveToString(), "Mse101AB12CD34");
}

TEST(MouseActionText, KeepsSixteenBitsInTwosComplement) {
  TTransMouseAction action(false);
  action.MouseMode = TTransMouseAction::kMoveBy;
  // 40000 is 9C40 in hex. Its top bit is set, so it is read back as 40000 - 65536 = -25536.
  action.MouseX = 40000;
  action.MouseY = -5;
  EXPECT_EQ(action.SaveToString(), "Mse1009C40FFFB");
  auto read = Read(action.SaveToString());
  EXPECT_EQ(read->MouseX, -25536);
  EXPECT_EQ(read->MouseY, -5);
}

TEST(MouseActionText, RejectsMalformedTextAndKeepsItsFields) {
  // The prefix is case-sensitive, unlike the digits. Button 03 and modes 06 and FF are out of
  // range, and a minus sign is no hex digit.
  for (std::string_view text : {"Mse1030", "Mse10303", "Mse106000000000000", "Mse1FF00", "mse10200",
                                "Mse20200", "Mse1000000", "Mse100000G0000", "Mse1000000000G",
                                "Mse105007", "Mse1050G00", "Mse1ZZ00", "Mse10-01", "Mse102G"}) {
    SCOPED_TRACE(text);
    TTransMouseAction action(false);
    action.LoadFromString("Mse10402");
    try {
      action.LoadFromString(text);
      ADD_FAILURE() << "read";
    } catch (const EReadError& e) {
      EXPECT_STREQ(e.what(), "corrupt mouse event");
    }
    // The old values survive even when the fault lies in the last digit, so a field may be set
    // only once the whole text has been checked.
    EXPECT_EQ(action.SaveToString(), "Mse10402");
  }
}

TEST(MouseActionText, CloneAndAssignCopyOnlyMouseActions) {
  auto source = Read("Mse101006400C8");
  std::unique_ptr<TTransAction> clone = source->Clone();
  EXPECT_EQ(clone->SaveToString(), "Mse101006400C8");
  EXPECT_FALSE(clone->IsIncoming);
  EXPECT_EQ(clone->GetKind(), kKindMouse);
  EXPECT_EQ(clone->GetThreadLevel(), 1);
  EXPECT_EQ(clone->GetDirections(), kDirectionOutgoing);

  TTransMouseAction target(false);
  target.Assign(*source);
  EXPECT_EQ(target.SaveToString(), "Mse101006400C8");
  target.Assign(TTransNoneAction(false));
  EXPECT_EQ(target.SaveToString(), "Mse101006400C8");
}

TEST(MouseNormalising, RoundsAndLimitsToTheScreen) {
  // The scale is value * 65535 / size, rounded: 100 of 1024 gives 6399.9 and so 6400, and 1 of 2
  // gives 32767.5 and so 32768. Values outside the screen are held at 0 or 65535.
  EXPECT_EQ(TTransMouseAction::Normalize(100, 1024), 6400);
  EXPECT_EQ(TTransMouseAction::Normalize(50, 768), 4267);
  EXPECT_EQ(TTransMouseAction::Normalize(1024, 1024), 65535);
  EXPECT_EQ(TTransMouseAction::Normalize(5000, 1024), 65535);
  EXPECT_EQ(TTransMouseAction::Normalize(-1, 1024), 0);
  EXPECT_EQ(TTransMouseAction::Normalize(1, 2), 32768);
  // A size of 0 gives 0, where the formula would divide by zero.
  EXPECT_EQ(TTransMouseAction::Normalize(10, 0), 0);
}

// Every pixel comes back from its normalised form; the far edge stays on the screen.
TEST(MouseNormalising, EveryPixelSurvivesTheRoundTrip) {
  for (int32_t size : {1, 2, 3, 640, 768, 1024, 1080, 1366, 1920, 2560, 3840, 7680, 16384}) {
    SCOPED_TRACE(size);
    for (int32_t v = 0; v < size; ++v) {
      ASSERT_EQ(NormalizedToPixel(TTransMouseAction::Normalize(v, size), size), v);
    }
    // A position one past the last pixel scales to 65535 and must come back as the last pixel, not
    // as size.
    EXPECT_EQ(NormalizedToPixel(TTransMouseAction::Normalize(size, size), size), size - 1);
  }
  EXPECT_EQ(NormalizedToPixel(65535, 0), 0);
}

class MouseExecute : public ::testing::Test {
 protected:
  MouseExecute() {
    SetMouse(&mouse);
    context.SetLogOutput(&log);
    record.Context = &context;
    record.PresetIndex = 1;
    record.EntryIndex = 2;
  }
  ~MouseExecute() override { SetMouse(nullptr); }

  bool Execute(std::string_view text) { return Read(text)->ExecuteOutgoing(record); }

  // The lines logged so far.
  std::vector<std::string>& Lines() {
    logThread.Deliver();
    return log.Lines;
  }

  TRecordingMouse mouse;
  TRecordingLog log;
  TGlobalTranslateParams context;
  test::TLogMainThread logThread{context};
  TTransExecRec record;
};

TEST_F(MouseExecute, SendsEachModeThroughTheMouse) {
  struct TCase {
    std::string text;
    std::vector<std::string> calls;
  };
  // For the 1024 by 768 screen, y = 200 becomes 200 * 65535 / 768 = 17066.4 and so 17066. The
  // position -10, 1024 lies outside and is held at 0 and 65535. A click is a press followed by a
  // release of the same button.
  const TCase cases[] = {
      {"Mse100000AFFFB", {"move by 10 -5"}},
      {"Mse101006400C8", {"move to 6400 17066"}},
      {"Mse101FFF60400", {"move to 0 65535"}},
      {"Mse10200", {"press Left", "release Left"}},
      {"Mse10201", {"press Middle", "release Middle"}},
      {"Mse10302", {"press Right"}},
      {"Mse10400", {"release Left"}},
      {"Mse105FF88", {"wheel -120"}},
      {"Mse105003C", {"wheel 60"}},
      {"Mse1050000", {"wheel 0"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A new mouse for each case starts with an empty list of calls.
    TRecordingMouse fresh;
    fresh.Screen = {1024, 768};
    SetMouse(&fresh);
    EXPECT_TRUE(Execute(c.text));
    EXPECT_EQ(fresh.Calls(), c.calls);
  }
}

TEST_F(MouseExecute, LogsItsDescriptionOnlyWhileLogging) {
  EXPECT_TRUE(Execute("Mse10200"));
  EXPECT_THAT(Lines(), ElementsAre("OUT 1.2: Left mouse button click"));
  context.SetLogOutput(nullptr);
  EXPECT_TRUE(Execute("Mse10201"));
  // The one line is still the first click's; the second click worked without adding any.
  EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(MouseExecute, WorksWithoutAContext) {
  // Without a context there is no log to write to, but the mouse is still moved.
  TTransExecRec bare;
  EXPECT_TRUE(Read("Mse10000010001")->ExecuteOutgoing(bare));
  EXPECT_THAT(mouse.Calls(), ElementsAre("move by 1 1"));
  EXPECT_THAT(Lines(), IsEmpty());
}

TEST_F(MouseExecute, DoesNothingWithoutAMouse) {
  SetMouse(nullptr);
  // A failed send leaves no log line, although logging is on.
  EXPECT_FALSE(Execute("Mse10200"));
  EXPECT_THAT(Lines(), IsEmpty());
}

}  // namespace
}  // namespace korvane
