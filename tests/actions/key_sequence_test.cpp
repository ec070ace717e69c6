/*
 * Exercises key sequences against a recording keyboard, so what would be sent can be compared as a
 * list of calls. The usual path is to read a text into key events, run one operation on them and
 * compare the result as text or as those calls. An event is written as three hex digits: the low
 * two hold the key code, 100 marks an extended key, 200 a key-up and 400 an event known by its
 * scan code alone. The keyboard is reached through a global pointer, which the fixture sets before
 * a test body runs.
 */
#include "actions/key_sequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/key_name_table.h"
#include "base/errors.h"
#include "platform/fake/recording_keyboard.h"
#include "support/alloc_counter.h"

namespace korvane {
namespace {

// Key flags words of key messages.
constexpr uint32_t kExtended = 1u << 24;
constexpr uint32_t kWasDown = 1u << 30;
constexpr uint32_t kReleased = 1u << 31;

// Puts a repeat count of 1 in the low bits and the scan code in bits 16 to 23, so Flags(0x1E) is
// 0x1E0001. Widening the scan code first keeps the shift unsigned.
uint32_t Flags(uint8_t scan, uint32_t bits = 0) {
  return 1 | (uint32_t{scan} << 16) | bits;
}

class KeyModel : public ::testing::Test {
 protected:
  KeyModel() { SetKeyboard(&keyboard); }
  // The global pointer outlives the test, so it is cleared here, while the keyboard member still
  // exists.
  ~KeyModel() override { SetKeyboard(nullptr); }

  // The number of characters used is not looked at, so text left over goes unnoticed; malformed
  // text throws out of the helper.
  static std::unique_ptr<TKeySequence> Read(std::string_view text) {
    auto sequence = std::make_unique<TKeySequence>();
    sequence->LoadFromString(text);
    return sequence;
  }

  static std::vector<std::string> Names(const TKeySequence& sequence) {
    std::vector<std::string> names;
    for (int i = 0; i < sequence.Count(); ++i)
      names.push_back(sequence.Item(i).Name);
    return names;
  }

  TRecordingKeyboard keyboard;
};

TEST(KeyNameTable, HoldsEveryVirtualKeyAndTheKeypadReturn) {
  const TKeyNameTable& table = KeyNameTable();
  EXPECT_EQ(table[0x41].ScanCode, 0x1E);
  EXPECT_STREQ(table[0x87].Name, "F24");
  EXPECT_EQ(table[0x87].ScanCode, 0x87);
  // The literal spells two backslash characters, not one.
  EXPECT_STREQ(table[0xDC].Name, "\\\\");
  // An empty name does not mean an empty slot: this one still carries a scan code.
  EXPECT_STREQ(table[0xEE].Name, "");
  EXPECT_EQ(table[0xEE].ScanCode, 0x5A);
  EXPECT_EQ(table[0x97].VirtualKey, 0x97);
  // Slots 0 to 255 are indexed by virtual key. The keypad's return shares virtual key 0D with the
  // main one, so it needs a slot past that range.
  EXPECT_STREQ(table[256].Name, "Num Enter");
  EXPECT_EQ(table[256].VirtualKey, 0x0D);
  EXPECT_TRUE(table[256].Extended);
}

TEST_F(KeyModel, StrokeRecordsDecodeTheKeyMessage) {
  // The top bit marks the character as dead; the low byte B4 is the text expected further down.
  keyboard.Characters[0xDE] = 0x800000B4;  // a dead acute accent
  TKeyStrokeInfo info = KeyStrokeInfoFromMessage(0x41, Flags(0x1E) | (1u << 29));
  EXPECT_EQ(info.RepeatCount, 1);
  EXPECT_EQ(info.ScanCode, 0x1E);
  EXPECT_TRUE(info.AltDown);
  EXPECT_FALSE(info.WasDown);
  EXPECT_FALSE(info.Released);
  EXPECT_EQ(info.CharacterText(), "A");
  EXPECT_FALSE(info.DeadKey);

  // An extended 1D is the right Ctrl key, yet the lookup gives the general code 11. Which side it
  // was survives in Extended.
  info = KeyStrokeInfoFromMessage(0, Flags(0x1D, kExtended | kWasDown | kReleased));
  EXPECT_EQ(info.VirtualKey, 0x11) << "a missing virtual key comes from the scan code";
  EXPECT_TRUE(info.Extended);
  EXPECT_TRUE(info.WasDown);
  EXPECT_TRUE(info.Released);
  EXPECT_EQ(info.CharacterText(), "");

  info = KeyStrokeInfoFromMessage(0xDE, Flags(0x28));
  EXPECT_EQ(info.CharacterText(), "\xB4");
  EXPECT_TRUE(info.DeadKey);
}

TEST_F(KeyModel, EventsAreNamedByPositionThenByKeyThenBySystem) {
  struct TCase {
    uint8_t virtualKey;
    uint32_t flags;
    const char* name;
  };
  // Virtual key 10 is Shift at scan code 2A but Right Shift at 36, so the position has to be
  // looked at before the key. With scan code 0 the virtual key must give the name, as 0C does. A
  // key without a name falls back to its number in decimal: 97 becomes [VK 151] and 59 becomes
  // [scan 89].
  const TCase cases[] = {
      {0x10, Flags(0x2A), "Shift"},
      {0x10, Flags(0x36), "Right Shift"},
      {0x11, Flags(0x1D), "Ctrl"},
      {0x11, Flags(0x1D, kExtended), "Right Ctrl"},
      {0x0D, Flags(0x1C), "Return"},
      {0x0D, Flags(0x1C, kExtended), "Num Enter"},
      {0x25, Flags(0x4B, kExtended), "Left"},
      {0x64, Flags(0x4B), "Num 4"},
      {0x90, Flags(0x45, kExtended), "Num Lock"},
      {0x13, Flags(0x45), "Pause"},
      {0x0C, Flags(0), "Num 5"},
      {0x97, Flags(0), "[VK 151]"},
      {0xFF, Flags(0x59), "[scan 89]"},
      {0xFF, Flags(0x59, kExtended), "[scan 89 X]"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(TKeyEvent(KeyStrokeInfoFromMessage(test.virtualKey, test.flags)).Name, test.name);
  }
  // The fake looks names up by the scan code shifted left 16 bits, without the repeat count. A
  // name from the system takes the place of the bracketed number.
  keyboard.KeyNames[0x590000] = "XF86Tools";
  EXPECT_EQ(TKeyEvent(KeyStrokeInfoFromMessage(0xFF, Flags(0x59))).Name, "XF86Tools");
}

TEST_F(KeyModel, EventsFromTextGetTheirScanCodeAndName) {
  const TKeyEvent ctrl = TKeyEvent::FromTextNumber(0x011);
  EXPECT_EQ(ctrl.ScanCode, 0x1D);
  EXPECT_EQ(ctrl.Name, "Ctrl");
  const TKeyEvent left = TKeyEvent::FromTextNumber(0x025);
  EXPECT_EQ(left.ScanCode, 0x4B);
  EXPECT_TRUE(left.Extended) << "the mapping's extended bit";
  // The 025 that was read is written as 125, so a text need not come back digit for digit.
  EXPECT_EQ(left.TextNumber(), 0x125u);
  // 4A5 is the scan-only bit 400 plus scan code A5, which is 165 in decimal. The virtual key
  // becomes 255.
  const TKeyEvent scanOnly = TKeyEvent::FromTextNumber(0x4A5);
  EXPECT_EQ(scanOnly.VirtualKey, 255);
  EXPECT_EQ(scanOnly.ScanCode, 0xA5);
  EXPECT_TRUE(scanOnly.ScanCodeOnly);
  EXPECT_EQ(scanOnly.Name, "[scan 165]");
}

// The first argument picks the code to compare: the scan code if it is a scan-only event, the
// virtual key otherwise. Swapping the arguments can therefore change the answer. The key-up bit
// plays no part, so 041 and 241 are the same key.
TEST_F(KeyModel, SameKeyComparesTheFirstEventsCode) {
  const TKeyEvent a = TKeyEvent::FromTextNumber(0x041);
  const TKeyEvent aUp = TKeyEvent::FromTextNumber(0x241);
  const TKeyEvent rightCtrl = TKeyEvent::FromTextNumber(0x1A3);
  const TKeyEvent scanA = TKeyEvent::FromTextNumber(0x41E);
  EXPECT_TRUE(SameKey(a, aUp));
  EXPECT_FALSE(SameKey(a, rightCtrl));
  EXPECT_TRUE(SameKey(scanA, a)) << "scan codes compared: both 1E";
  EXPECT_FALSE(SameKey(a, scanA)) << "virtual keys compared: 41 and 255";
  TKeyStrokeInfo info = KeyStrokeInfoFromMessage(0x41, Flags(0x1E));
  EXPECT_TRUE(MatchesKeyStroke(a, info));
  info.Extended = true;
  EXPECT_FALSE(MatchesKeyStroke(a, info));
}

TEST_F(KeyModel, TextFormsReadAndWriteBack) {
  struct TCase {
    const char* text;
    size_t used;
    int count;
    const char* written;
  };
  // KSQ1 is followed by four digits of event count and three digits per event, so four events use
  // 8 + 4 * 3 = 20 characters and a tail stays unread. The Key form has no count and runs to the
  // end: 04124 gives one event, though its two spare digits count as used. Event 000 has no
  // virtual key and is written as scan-only 400.
  const TCase cases[] = {
      {"KSQ10000", 8, 0, "KSQ10000"},
      {"KSQ10000041", 8, 0, "KSQ10000"},
      {"KSQ10004011043243211", 20, 4, "KSQ10004011043243211"},
      {"KSQ10001041Tail", 11, 1, "KSQ10001041"},
      {"KSQ1000104a", 11, 1, "KSQ1000104A"},
      {"KSQ100014A5", 11, 1, "KSQ100014A5"},
      {"KSQ10001000", 11, 1, "KSQ10001400"},
      {"Key 041241", 10, 2, "KSQ10002041241"},
      {"Key 04124", 9, 1, "KSQ10001041"},
      {"Key ", 4, 0, "KSQ10000"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.text);
    TKeySequence sequence;
    EXPECT_EQ(sequence.LoadFromString(test.text), test.used);
    EXPECT_EQ(sequence.Count(), test.count);
    EXPECT_EQ(sequence.SaveToString(), test.written);
  }
  EXPECT_EQ(Names(*Read("KSQ1000104a")), std::vector<std::string>{"J"});
}

TEST_F(KeyModel, MalformedTextRaisesAndKeepsTheEvents) {
  struct TCase {
    const char* text;
    const char* message;
  };
  // The count is checked together with the header: 0002 followed by a single event is refused as
  // no sequence at all. A bad digit among the events gives the other message.
  const TCase cases[] = {
      {"ksq10001041", "The String is not a Key Sequence!"},
      {"KSQ1000", "The String is not a Key Sequence!"},
      {"KSQ10002011", "The String is not a Key Sequence!"},
      {"KSQ1000G041", "The String is not a Key Sequence!"},
      {"key 041", "The String is not a Key Sequence!"},
      {"", "The String is not a Key Sequence!"},
      {"KSQ10002041G41", "Key wrong format"},
      {"Key 041 41", "Key wrong format"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.text);
    auto sequence = Read("KSQ10001041");
    int changes = 0;
    // Set after the first load, so that it counts changes made by the failing load alone.
    sequence->OnChange = [&](TKeySequence&) { ++changes; };
    try {
      sequence->LoadFromString(test.text);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& error) {
      EXPECT_STREQ(error.what(), test.message);
    }
    EXPECT_EQ(sequence->SaveToString(), "KSQ10001041");
    EXPECT_EQ(changes, 0);
  }
}

TEST_F(KeyModel, DisplayTextNestsHeldKeys) {
  struct TCase {
    const char* text;
    const char* display;
  };
  // A key-down after another key-down opens a bracket. A key-up writes a space if the event before
  // it was the same key, and a closing bracket otherwise, so 011 043 243 211 reads Ctrl(C ).
  // Brackets still open at the end are closed, as for Shift(Ctrl(A)).
  const TCase cases[] = {
      {"KSQ10004011043243211", "Ctrl(C )"},
      {"KSQ10004041241042242", "A B "},
      {"KSQ10001074", "F5"},
      {"KSQ10004041042241242", "A(B))"},
      {"KSQ10003010011041", "Shift(Ctrl(A))"},
      {"KSQ10002241241", ") "},
      {"KSQ10000", ""},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.text);
    EXPECT_EQ(Read(test.text)->DisplayText(), test.display);
  }
}

TEST_F(KeyModel, PlaySendsTheEventsAndReleasesWhatStaysPressed) {
  struct TCase {
    const char* text;
    std::vector<std::string> sent;
  };
  // Keys still down at the end are released in reverse order, so modifiers go up last. Presses are
  // counted one by one: 041 041 241 leaves one A down, which gets a second key-up. A key-up
  // without a press is sent as it stands and adds nothing.
  const TCase cases[] = {
      {"KSQ10004011043243211", {"down 11 1D", "down 43 2E", "up 43 2E", "up 11 1D"}},
      {"KSQ10003010041241", {"down 10 2A", "down 41 1E", "up 41 1E", "up 10 2A"}},
      {"KSQ10003041041241", {"down 41 1E", "down 41 1E", "up 41 1E", "up 41 1E"}},
      {"KSQ10003011012025",
       {"down 11 1D", "down 12 38", "down 25 4B X", "up 25 4B X", "up 12 38", "up 11 1D"}},
      {"KSQ10001241", {"up 41 1E"}},
      {"KSQ100014A5", {"down FF A5", "up FF A5"}},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.text);
    keyboard.ClearCalls();
    EXPECT_TRUE(Read(test.text)->Play());
    EXPECT_EQ(keyboard.Calls(), test.sent);
  }
}

TEST_F(KeyModel, PlayAndTheFirstKeyAllocateNothing) {
  auto sequence = Read("KSQ10004011043243211");
  keyboard.ClearCalls();
  // Starts after the sequence has been read, because building the events is allowed to allocate.
  test::TAllocationCounter allocations;
  sequence->Play();
  sequence->PressFirstKey();
  sequence->ReleaseFirstKey();
  EXPECT_EQ(allocations.Count(), 0u);
}

TEST_F(KeyModel, FirstKeyIsPressedOrReleasedWhateverItsEventSays) {
  // The first event is 225, a key-up of Left, and the press still sends it down. The X comes from
  // the extended bit that the mapping adds to 25.
  auto sequence = Read("KSQ10002225011");
  keyboard.ClearCalls();
  EXPECT_TRUE(sequence->PressFirstKey());
  EXPECT_TRUE(sequence->ReleaseFirstKey());
  EXPECT_EQ(keyboard.Calls(), (std::vector<std::string>{"down 25 4B X", "up 25 4B X"}));
  keyboard.ClearCalls();
  TKeySequence empty;
  // Having nothing to send counts as success.
  EXPECT_TRUE(empty.PressFirstKey());
  EXPECT_TRUE(keyboard.Calls().empty());
}

TEST_F(KeyModel, SingleKeyModeKeepsOneKeyDown) {
  TKeySequence sequence;
  int changes = 0;
  sequence.OnChange = [&](TKeySequence&) { ++changes; };
  sequence.SetSingleKey(true);
  EXPECT_EQ(changes, 0) << "switching on an empty sequence changes nothing";
  sequence.AddEvent(std::make_unique<TKeyEvent>(TKeyEvent::FromTextNumber(0x041)));
  // A further key-down replaces the one held, while the key-up after it is dropped.
  sequence.AddEvent(std::make_unique<TKeyEvent>(TKeyEvent::FromTextNumber(0x042)));
  sequence.AddEvent(std::make_unique<TKeyEvent>(TKeyEvent::FromTextNumber(0x242)));
  EXPECT_EQ(sequence.SaveToString(), "KSQ10001042");
  EXPECT_EQ(changes, 2) << "the discarded key-up is no change";

  auto several = Read("KSQ10003241042242");
  // The first event is kept and turned into a key-down, so 241 042 242 becomes 041.
  several->SetSingleKey(true);
  EXPECT_EQ(several->SaveToString(), "KSQ10001041");
  several->SetSingleKey(false);
  several->AddEvent(std::make_unique<TKeyEvent>(TKeyEvent::FromTextNumber(0x241)));
  EXPECT_EQ(several->SaveToString(), "KSQ10002041241");
}

TEST_F(KeyModel, CapturedAutoRepeatsAreSkipped) {
  TKeySequence sequence;
  sequence.AddCapturedKey(KeyStrokeInfoFromMessage(0x41, Flags(0x1E)));
  // Was-down without released is what a held key repeats. The message after it has both bits and
  // is the real key-up, which must be kept.
  sequence.AddCapturedKey(KeyStrokeInfoFromMessage(0x41, Flags(0x1E, kWasDown)));
  sequence.AddCapturedKey(KeyStrokeInfoFromMessage(0x41, Flags(0x1E, kWasDown | kReleased)));
  EXPECT_EQ(sequence.SaveToString(), "KSQ10002041241");
}

TEST_F(KeyModel, RemoveLastKeyPressTakesItsKeyUpAlong) {
  struct TCase {
    const char* text;
    const char* left;
  };
  // The last key-down is searched for from the end, past key-ups of other keys: in 011 043 243 211
  // it is 043, which goes together with 243. Where there is no key-down, as in 241, nothing is
  // removed.
  const TCase cases[] = {
      {"KSQ10003011043243", "KSQ10001011"},
      {"KSQ10004011043243211", "KSQ10002011211"},
      {"KSQ10003041042241", "KSQ10002041241"},
      {"KSQ10001241", "KSQ10001241"},
      {"KSQ10000", "KSQ10000"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.text);
    auto sequence = Read(test.text);
    sequence->RemoveLastKeyPress();
    EXPECT_EQ(sequence->SaveToString(), test.left);
  }
}

TEST_F(KeyModel, ChangesAreAnnounced) {
  TKeySequence sequence;
  int changes = 0;
  sequence.OnChange = [&](TKeySequence&) { ++changes; };
  sequence.LoadFromString("KSQ10002041241");
  sequence.RemoveLastKeyPress();
  sequence.RemoveLastKeyPress();
  sequence.Clear();
  auto source = Read("KSQ10001042");
  source->SetSingleKey(true);
  sequence.Assign(*source);
  // Five calls were made on the sequence and four changes are expected. The mode switch on the
  // source is not among them, since the handler belongs to the other object.
  EXPECT_EQ(changes, 4);
  EXPECT_TRUE(sequence.SingleKey());
  EXPECT_EQ(Names(sequence), std::vector<std::string>{"B"});
  auto clone = sequence.Clone();
  EXPECT_TRUE(clone->SingleKey());
  EXPECT_EQ(clone->SaveToString(), "KSQ10001042");
}

}  // namespace
}  // namespace korvane
