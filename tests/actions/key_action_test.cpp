/*
 * Tests the keystroke action in both directions. The first tests turn its text into fields and
 * back, with the error each malformed text raises. The outgoing tests then execute actions against
 * a recording keyboard and hand-driven timers, so a key that repeats can be followed to the
 * millisecond without waiting. The incoming tests build key events from the two numbers of a key
 * message and check which modes match. The context's key settings can block either direction while
 * the program itself is active.
 */
#include "actions/key_action.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "engine/event_records.h"
#include "engine/manual_timers.h"
#include "engine/translate_params.h"
#include "platform/fake/recording_keyboard.h"
#include "support/test_log_outputs.h"

namespace korvane {
namespace {

// Writes a value in capital hex digits with zeros in front up to the width: 300 with width 4 gives
// 012C.
std::string Hex(int64_t value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*llX", width, static_cast<long long>(value));
  return text;
}

class KeyAction : public ::testing::Test {
 protected:
  KeyAction() {
    SetKeyboard(&keyboard);
    record.Context = &context;
  }
  // The keyboard is shared by the whole program, so the pointer is cleared before the member is
  // destroyed.
  ~KeyAction() override { SetKeyboard(nullptr); }

  // Makes an action from its text; a read error passes through and fails the test.
  static std::unique_ptr<TTransKeyAction> Read(std::string_view text, bool incoming = false) {
    auto action = std::make_unique<TTransKeyAction>(incoming);
    action->LoadFromString(text);
    return action;
  }

  bool Execute(TTransKeyAction& action) { return action.ExecuteOutgoing(record); }

  // Counts the presses sent so far, the first one and its repeats alike.
  int KeyDowns() const {
    int downs = 0;
    for (const std::string& call : keyboard.Calls())
      downs += call.rfind("down", 0) == 0 ? 1 : 0;
    return downs;
  }

  TRecordingKeyboard keyboard;
  test::TManualTimers timers;
  TGlobalTranslateParams context;
  TTransExecRec record;
};

TEST_F(KeyAction, TextFormsReadAndWriteBack) {
  // The system's own repeat values in the layout of the long form: two hex digits of speed, then
  // four of delay.
  const std::string defaults = Hex(SystemKeyRepeatSpeed(), 2) + Hex(SystemKeyRepeatDelay(), 4);
  struct TCase {
    std::string text;
    size_t used;
    std::string written;
    std::string description;
  };
  // A key takes three characters, and a leading 2 releases it: 011 043 243 211 presses Ctrl and C
  // and lets them go in reverse. In the long form 14 is a speed of 20 and 012C a delay of 300 ms.
  // Values equal to the system's go back to the short form, and so does an action whose repeat is
  // off. Key down and key up are written with one plain key, and an action without keys writes
  // nothing.
  const TCase cases[] = {
      {"KSQ10001041", 11, "KAM10000KSQ10001041", "Keystroke: A"},
      {"Key 041241", 10, "KAM10000KSQ10002041241", "Keystroke: A "},
      {"KAM10000KSQ10004011043243211Tail", 28, "KAM10000KSQ10004011043243211",
       "Keystroke: Ctrl(C )"},
      {"KAM11000KSQ10001041", 19, "KAM11000KSQ10001041", "Key down: A"},
      {"KAM11000KSQ10002041241", 22, "KAM11000KSQ10001041", "Key down: A"},
      {"KAM12000KSQ10001241", 19, "KAM12000KSQ10001041", "Key up: A"},
      {"KAM11100KSQ10001041", 19, "KAM11100KSQ10001041", "Key down: A [repeat active]"},
      {"KAM1110FKSQ10001041", 19, "KAM11100KSQ10001041", "Key down: A [repeat active]"},
      {"KAM21114012CKSQ10001041", 23, "KAM21114012CKSQ10001041",
       "Key down: A [repeat delay 300ms, speed 20 c/s]"},
      {"KAM211" + defaults + "KSQ10001041", 23, "KAM11100KSQ10001041",
       "Key down: A [repeat active]"},
      {"KAM2100A01F4KSQ10001041", 23, "KAM11000KSQ10001041", "Key down: A"},
      {"KAM10000KSQ10000", 16, "", "Keystroke: "},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.text);
    TTransKeyAction action(false);
    EXPECT_EQ(action.LoadFromString(test.text), test.used);
    EXPECT_EQ(action.SaveToString(), test.written);
    EXPECT_EQ(action.GetDescription(), test.description);
    EXPECT_EQ(action.GetShortDescription(), test.description);
    std::unique_ptr<TTransAction> clone = action.Clone();
    EXPECT_EQ(clone->SaveToString(), test.written);
  }
}

TEST_F(KeyAction, MalformedTextRaises) {
  struct TCase {
    const char* text;
    const char* message;
  };
  // The parts are checked from left to right: the mode, the repeat values, then the keys. A speed
  // of 00 is refused here, although writing an action with speed 0 gives 01.
  const TCase cases[] = {
      {"KAM13000KSQ10001041", "Undefined type of Key Action"},
      {"KAM1X000KSQ10001041", "Undefined type of Key Action"},
      {"KAM1", "Undefined type of Key Action"},
      {"KAM23110012CKSQ10001041", "Undefined type of Key Action"},
      {"KAM2110012CKSQ10001041", "Illegal key repeat values"},
      {"KAM21100012CKSQ10001041", "Illegal key repeat values"},
      {"KAM211GG012CKSQ10001041", "Illegal key repeat values"},
      {"KAM211140ZZZKSQ10001041", "Illegal key repeat values"},
      {"KAM11000KSQ1", "The String is not a Key Sequence!"},
      {"KAM11000", "The String is not a Key Sequence!"},
      {"KAM11000KSQ1000104G", "Key wrong format"},
      {"Mse1", "The String is not a Key Sequence!"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.text);
    TTransKeyAction action(false);
    try {
      action.LoadFromString(test.text);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& error) {
      EXPECT_STREQ(error.what(), test.message);
    }
  }
}

TEST_F(KeyAction, RepeatValuesAreClampedWhenWritten) {
  auto action = Read("KAM11100KSQ10001041");
  action->RepeatDelay = 70000;
  action->RepeatSpeed = 300;
  // The speed 300 is cut to 255, or FF, and the delay 70000 to 60000, or EA60. At the low end the
  // speed is raised to 1, while a delay of 0 may stand.
  EXPECT_EQ(action->SaveToString(), "KAM211FFEA60KSQ10001041");
  action->RepeatSpeed = 0;
  action->RepeatDelay = 0;
  EXPECT_EQ(action->SaveToString(), "KAM211010000KSQ10001041");
}

TEST_F(KeyAction, AssignCopiesOnlyFromKeyActions) {
  auto source = Read("KAM21114012CKSQ10001041");
  TTransKeyAction target(true);
  target.Assign(*source);
  EXPECT_EQ(target.SaveToString(), "KAM21114012CKSQ10001041");
  EXPECT_TRUE(target.Sequence->SingleKey());
  TTransKeyAction empty(false);
  // A source without a sequence clears the target's, and the description then is empty instead of
  // naming a mode.
  target.Assign(empty);
  EXPECT_EQ(target.Sequence, nullptr);
  EXPECT_EQ(target.GetDescription(), "");
}

TEST_F(KeyAction, PressPlaysTheSequence) {
  // The text holds two presses and no release. The releases are added when it is played, in
  // reverse order, so that no key stays down.
  auto action = Read("KSQ10002011043");
  EXPECT_TRUE(Execute(*action));
  EXPECT_EQ(keyboard.Calls(),
            (std::vector<std::string>{"down 11 1D", "down 43 2E", "up 43 2E", "up 11 1D"}));
  EXPECT_EQ(action->GetThreadLevel(), 1);
  EXPECT_EQ(action->GetKind(), kKindKeystroke);
}

TEST_F(KeyAction, KeyDownRepeatsUntilTheKeyUpOfTheSameKey) {
  auto down = Read("KAM21114012CKSQ10001041");
  auto up = Read("KAM12000KSQ10001041");
  EXPECT_TRUE(Execute(*down));
  EXPECT_EQ(KeyDowns(), 1);
  // The first press goes out at once, the second after the delay of 300 ms. At 20 per second the
  // next two follow at 350 and 400, which makes four.
  timers.Run(298);
  EXPECT_EQ(KeyDowns(), 1);
  timers.Run(2);
  EXPECT_EQ(KeyDowns(), 2);
  timers.Run(100);
  EXPECT_EQ(KeyDowns(), 4) << "every 1000 / 20 ms";
  // The key up is a different action, yet it ends the repeat, because the timer is found by the
  // key and not by the action.
  EXPECT_TRUE(Execute(*up));
  timers.Run(1000);
  EXPECT_EQ(KeyDowns(), 4);
  EXPECT_EQ(keyboard.Calls().back(), "up 41 1E");
  EXPECT_FALSE(timers.Manager().Kill(" InternalTimer410"));
}

TEST_F(KeyAction, RepeatRunsUnderTheKeysName) {
  auto down = Read("KAM21114012CKSQ10001041");
  auto rightCtrl = Read("KAM21114012CKSQ100011A3");
  Execute(*down);
  Execute(*rightCtrl);
  // The name ends in the key's code and then the digit in front of it: 041 gives 410, and 1A3
  // gives A31. Kill returns true while such a timer runs.
  EXPECT_TRUE(timers.Manager().Kill(" InternalTimer410"));
  EXPECT_TRUE(timers.Manager().Kill(" InternalTimerA31"));
}

TEST_F(KeyAction, AnotherKeyDownOfTheKeyRestartsTheRepeat) {
  auto first = Read("KAM21114012CKSQ10001041");
  auto second = Read("KAM2110100C8KSQ10001041");
  Execute(*first);
  // The second key down comes at 200 and has a delay of C8, or 200 ms. At 350 there are just the
  // two direct presses, so the first timer, due at 300, is gone; the new one fires at 400, before
  // the check at 410.
  timers.Run(200);
  Execute(*second);
  timers.Run(150);
  EXPECT_EQ(KeyDowns(), 2) << "the first timer would have fired at 300";
  timers.Run(60);
  EXPECT_EQ(KeyDowns(), 3) << "the second fires 200 ms after its start";
}

TEST_F(KeyAction, SpeedBelowOneBecomesOne) {
  auto down = Read("KAM21114012CKSQ10001041");
  // The period is 1000 divided by the speed, so 0 must not get that far. Executing stores 1 in the
  // action itself, and after the delay the next repeat comes a full second later, at 1300.
  down->RepeatSpeed = 0;
  Execute(*down);
  EXPECT_EQ(down->RepeatSpeed, 1);
  timers.Run(300);
  EXPECT_EQ(KeyDowns(), 2);
  timers.Run(998);
  EXPECT_EQ(KeyDowns(), 2);
  timers.Run(2);
  EXPECT_EQ(KeyDowns(), 3);
}

TEST_F(KeyAction, DestroyingTheActionStopsItsRepeat) {
  auto down = Read("KAM21114012CKSQ10001041");
  Execute(*down);
  // A repeat plays the keys of its action, so the timer has to go when the action does.
  down.reset();
  timers.Run(1000);
  EXPECT_EQ(KeyDowns(), 1);
  EXPECT_FALSE(timers.Manager().Kill(" InternalTimer410"));
}

TEST_F(KeyAction, NothingIsSentWithoutKeys) {
  // Without a sequence there is nothing to play, and the same holds for a sequence of no keys. The
  // key down has its repeat switched on, yet it may not leave a timer behind.
  TTransKeyAction none(false);
  EXPECT_FALSE(Execute(none));
  auto emptyDown = Read("KAM11100KSQ10000");
  EXPECT_FALSE(Execute(*emptyDown));
  auto emptyUp = Read("KAM12000KSQ10000");
  EXPECT_FALSE(Execute(*emptyUp));
  EXPECT_TRUE(keyboard.Calls().empty());
  EXPECT_EQ(timers.Manager().Cleanup(), 0);
  SetKeyboard(nullptr);
  EXPECT_FALSE(Execute(*Read("KSQ10001041"))) << "no keyboard, nothing sent";
}

TEST_F(KeyAction, SuppressedWhileThisProgramIsActive) {
  auto press = Read("KSQ10001041");
  // Both settings are needed to hold keys back: once the program is no longer active, the same
  // action sends its press and release.
  context.Keys.SetSuppressKeysWhenActive(true);
  context.Keys.SetApplicationActive(true);
  EXPECT_FALSE(Execute(*press));
  EXPECT_TRUE(keyboard.Calls().empty());
  context.Keys.SetApplicationActive(false);
  EXPECT_TRUE(Execute(*press));
  EXPECT_EQ(keyboard.Calls().size(), 2u);
}

TEST_F(KeyAction, IncomingMatchesByMode) {
  // The upper bits of the second number tell the three messages apart: with none set the key goes
  // down, 4 in the first digit means it was down already, and C means it was down and is released.
  const TKeyStrokeInfo firstDown = KeyStrokeInfoFromMessage(0x41, 0x001E0001);
  const TKeyStrokeInfo repeat = KeyStrokeInfoFromMessage(0x41, 0x401E0001);
  const TKeyStrokeInfo up = KeyStrokeInfoFromMessage(0x41, 0xC01E0001);
  const TKeyStrokeInfo otherKey = KeyStrokeInfoFromMessage(0x42, 0x00300001);
  struct TCase {
    const char* text;
    TKeyStrokeInfo key;
    bool matches;
  };
  // Mode 0 takes a press and its repeats, mode 1 the first press alone, and mode 2 the release. A
  // sequence without keys matches nothing, and 141 differs from the plain A in its leading digit.
  const TCase cases[] = {
      {"KAM10000KSQ10001041", firstDown, true},  {"KAM10000KSQ10001041", repeat, true},
      {"KAM10000KSQ10001041", up, false},        {"KAM11000KSQ10001041", firstDown, true},
      {"KAM11000KSQ10001041", repeat, false},    {"KAM11000KSQ10001041", up, false},
      {"KAM12000KSQ10001041", firstDown, false}, {"KAM12000KSQ10001041", repeat, false},
      {"KAM12000KSQ10001041", up, true},         {"KAM10000KSQ10001041", otherKey, false},
      {"KAM10000KSQ10000", firstDown, false},    {"KAM10000KSQ10001141", firstDown, false},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.text);
    TTransEventRec event;
    event.Kind = kKindKeystroke;
    event.Key = test.key;
    EXPECT_EQ(Read(test.text, true)->MatchIncoming(event), test.matches);
  }
}

TEST_F(KeyAction, IncomingIgnoredWhileThisProgramIsActive) {
  auto action = Read("KSQ10001041", true);
  TTransEventRec event;
  event.Key = KeyStrokeInfoFromMessage(0x41, 0x001E0001);
  event.Context = &context;
  // The setting alone does not block the key; it takes effect once the program is active, and
  // switching it off lets the key match again.
  context.Keys.SetSuppressKeyInWhenActive(true);
  EXPECT_TRUE(action->MatchIncoming(event));
  context.Keys.SetApplicationActive(true);
  EXPECT_FALSE(action->MatchIncoming(event));
  context.Keys.SetSuppressKeyInWhenActive(false);
  EXPECT_TRUE(action->MatchIncoming(event));
}

TEST_F(KeyAction, LogsWhatMatchedAndWhatWasSent) {
  test::TLogMainThread mainThread(context);
  test::TRecordingLog log;
  context.SetLogOutput(&log);
  auto action = Read("KAM11000KSQ10001041");
  TTransEventRec event;
  event.Context = &context;
  event.PresetIndex = 1;
  event.Key = KeyStrokeInfoFromMessage(0x41, 0x001E0001);
  EXPECT_TRUE(action->MatchIncoming(event));
  // The numbers in a log line are preset and entry. The match takes them from the event, giving
  // 1.0, and the sending from the record, giving 0.3. The suppressed attempt at the end leaves no
  // line.
  record.EntryIndex = 3;
  EXPECT_TRUE(Execute(*action));
  context.Keys.SetSuppressKeysWhenActive(true);
  context.Keys.SetApplicationActive(true);
  EXPECT_FALSE(Execute(*action));
  mainThread.Deliver();
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"IN 1.0: Key down: A", "OUT 0.3: Key down: A"}));
}

}  // namespace
}  // namespace korvane
