/*
 * Checks the functions that turn MIDI messages written as hex text into readable descriptions.
 * NoteName and ControllerName are checked first, since their names appear inside the longer texts.
 * DescribeMidiText takes a whole string, joins the messages it recognises with " - " and may
 * append a rest it cannot describe. DescribeOneMessage takes one step of that kind and reports how
 * many characters it used. Each test walks a table of inputs and streams the input into the
 * failure message, so a failing row can be identified.
 */
#include <gtest/gtest.h>

#include <utility>

#include "midi/midi_description.h"
#include "midi/midi_names.h"

namespace korvane {
namespace {

// The octave is the note number divided by 12, less one: 70 is 5 * 12 + 10, so it is the tenth
// semitone above C in octave 4, A#4. Numbers outside 0 to 127 give an empty name.
TEST(NoteName, NamesEveryOctaveFromMinusOne) {
  const std::pair<int, const char*> cases[] = {
      {0, "C-1"},  {11, "B-1"}, {12, "C0"}, {60, "C4"}, {61, "C#4"},
      {70, "A#4"}, {127, "G9"}, {128, ""},  {-1, ""},   {255, ""},
  };
  for (const auto& [note, name] : cases)
    EXPECT_EQ(NoteName(note), name) << note;
}

// Inside 0 to 127 a number without a name of its own still gets a text, such as "Controller 3";
// outside that range the result is empty.
TEST(ControllerName, NamesKnownNumbersAndNumbersTheRest) {
  const std::pair<int, const char*> cases[] = {
      {0, "Bank Select MSB"},
      {6, "Data MSB"},
      {38, "Data LSB"},
      {64, "Sustain"},
      {97, "Data Entry -1"},
      {101, "RPN MSB"},
      {120, "All Sound off"},
      {127, "Poly Mode On"},
      {3, "Controller 3"},
      {102, "Controller 102"},
      {128, ""},
      {-1, ""},
  };
  for (const auto& [number, name] : cases)
    EXPECT_EQ(ControllerName(number), name) << number;
}

struct TDescribeCase {
  const char* Text;
  const char* Expected;
};

// Channels are shown from 1, so status 9f is channel #16. Two data bytes combine low byte first:
// F2 00 08 is 8 * 128 = 1024. For the pitch wheel, 00 60 is 12288, which lies 4096 above the
// centre of 8192 and so gives +50.0%.
TEST(DescribeMidiText, DescribesEachMessageKind) {
  const TDescribeCase cases[] = {
      {"80 3C 40", "Note Off #1: C4, vel 64"},
      {"90 3C 7F", "Note On #1: C4, vel 127"},
      {"903C7F", "Note On #1: C4, vel 127"},
      {"9f 3c 7f", "Note On #16: C4, vel 127"},
      {"A2 00 7F", "Aftertouch #3: C-1, 127"},
      {"B0 07 64", "CC #1: Channel Volume, 100"},
      {"B0 03 00", "CC #1: Controller 3, 0"},
      {"C5 0A", "Program Change #6: 10"},
      {"DF 7F", "Channel Pressure #16: 127"},
      {"E0 00 40", "PitchWheel #1: 0.0%"},
      {"E0 00 00", "PitchWheel #1: -100.0%"},
      {"E0 7F 7F", "PitchWheel #1: +100.0%"},
      {"E0 00 60", "PitchWheel #1: +50.0%"},
      {"E0 00 20", "PitchWheel #1: -50.0%"},
      {"F1 35", "MTC Quarter Frame: 3,5"},
      {"F1 7F", "MTC Quarter Frame: 7,15"},
      {"F2 00 08", "Song Position Pointer: 1024"},
      {"F2 7F 7F", "Song Position Pointer: 16383"},
      {"F3 05", "Song Select: 5"},
      {"F6", "Tune Request"},
      {"F8", "Timing Clock"},
      {"FA", "Song Start"},
      {"FB", "Song Continue"},
      {"FC", "Song Stop"},
      {"FE", "Active Sensing"},
      {"FF", "System Reset"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(DescribeMidiText(text, false), expected) << text;
}

// One non-hex character makes the whole data byte appear as written, so 3G is not read as 3. Where
// two bytes would form one number, a variable in either leaves them listed apart, as in "0,qq".
TEST(DescribeMidiText, ShowsVariablesAndOtherNonHexDataAsWritten) {
  const TDescribeCase cases[] = {
      {"9F 3C pp", "Note On #16: C4, vel pp"},      {"90 pp 7F", "Note On #1: Note pp, vel 127"},
      {"90 3G 7F", "Note On #1: Note 3G, vel 127"}, {"B0 qq 7F", "CC #1: Controller qq, 127"},
      {"C0 ga", "Program Change #1: ga"},           {"E0 pp qq", "PitchWheel #1: pp,qq"},
      {"E0 00 qq", "PitchWheel #1: 0,qq"},          {"F1 pp", "MTC Quarter Frame: pp,"},
      {"F2 pp 08", "Song Position Pointer: pp,8"},  {"F3 n9", "Song Select: n9"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(DescribeMidiText(text, false), expected) << text;
}

// The flag decides only what happens when nothing at all was described: false gives an empty
// string, true gives the input back unchanged. A status byte must be hex throughout, so 9G does
// not count as a Note On.
TEST(DescribeMidiText, GivesNothingOrTheRawTextWhenNoMessageFits) {
  const char* const texts[] = {
      "",         "70 3C 7F", "F0 7E 7F", "F4", "F5", "F7",    "F9", "FD",
      "pp 3C 7F", "9G 3C 7F", "90 3C",    "C0", "F1", "F2 00", "9",
  };
  for (const char* text : texts) {
    EXPECT_EQ(DescribeMidiText(text, false), "") << text;
    EXPECT_EQ(DescribeMidiText(text, true), text) << "raw text keeps its blanks";
  }
}

// The undescribed rest is written out in pairs with a blank after each full pair, hence the
// trailing blank in "F0 43 10 ". A single digit left over is dropped, but the odd digit in "F0 4"
// stays because a full pair precedes it.
TEST(DescribeMidiText, JoinsMessagesAndAppendsWhatItCannotDescribe) {
  const TDescribeCase cases[] = {
      {"90 3C 7F 80 3C 00", "Note On #1: C4, vel 127 - Note Off #1: C4, vel 0"},
      {"F8 FA F8", "Timing Clock - Song Start - Timing Clock"},
      {"F1 35 F1 42", "MTC Quarter Frame: 3,5 - MTC Quarter Frame: 4,2"},
      {"C0 05 90 3C 7F", "Program Change #1: 5 - Note On #1: C4, vel 127"},
      {"90 3C 7F F0 43 10", "Note On #1: C4, vel 127 - F0 43 10 "},
      {"90 3C 7F F0 4", "Note On #1: C4, vel 127 - F0 4"},
      {"90 3C 7F 90 3C", "Note On #1: C4, vel 127 - 90 3C "},
      {"90 3C 7F F", "Note On #1: C4, vel 127"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(DescribeMidiText(text, false), expected) << text;
    EXPECT_EQ(DescribeMidiText(text, true), expected) << "a partial description is kept";
  }
}

// A run needs both selection halves of the same kind on the same channel, in either order; up to
// one data MSB and one data LSB may follow. A second data MSB therefore ends the run and is
// described as a plain controller.
TEST(DescribeMidiText, DescribesParameterRuns) {
  const TDescribeCase cases[] = {
      {"B0 63 01 B0 62 02 B0 06 10 B0 26 20", "NRPN: MSB=1 LSB=2, data: LSB: 32 MSB: 16"},
      {"B0 65 00 B0 64 00", "RPN: MSB=0 LSB=0"},
      {"B0 62 02 B0 63 01", "NRPN: MSB=1 LSB=2"},
      {"b0 63 01 B0 62 02", "NRPN: MSB=1 LSB=2"},
      {"B3 63 01 B3 62 02 B3 06 10", "NRPN: MSB=1 LSB=2, data: MSB: 16"},
      {"B0 65 pp B0 64 qq B0 26 rr", "RPN: MSB=pp LSB=qq, data: LSB: rr"},
      // Runs that end early or never form.
      {"B0 63 01 B1 62 02", "CC #1: NRPN MSB, 1 - CC #2: NRPN LSB, 2"},
      {"B0 63 01 B0 65 02", "CC #1: NRPN MSB, 1 - CC #1: RPN MSB, 2"},
      {"B0 63 01 B0 06 10", "CC #1: NRPN MSB, 1 - CC #1: Data MSB, 16"},
      {"B0 63 01 B0 62", "CC #1: NRPN MSB, 1 - B0 62 "},
      {"B0 63 01 B0 62 02 B0 06", "NRPN: MSB=1 LSB=2 - B0 06 "},
      {"B0 63 01 B0 62 02 B0 07 64", "NRPN: MSB=1 LSB=2 - CC #1: Channel Volume, 100"},
      {"B0 63 01 B0 62 02 B0 06 10 B0 06 11",
       "NRPN: MSB=1 LSB=2, data: MSB: 16 - CC #1: Data MSB, 17"},
      {"B0 63 01 B0 62 02 B1 06 10", "NRPN: MSB=1 LSB=2 - CC #2: Data MSB, 16"},
      // A second selection is described on its own, not swallowed by the first.
      {"B0 63 01 B0 62 02 B0 65 00 B0 64 00", "NRPN: MSB=1 LSB=2 - RPN: MSB=0 LSB=0"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(DescribeMidiText(text, false), expected) << text;
}

// Positions count from 1 in text without blanks, and Consumed counts characters, not bytes: three
// controller messages of 6 characters give 18. Zero means that nothing was described, as for a
// position before or past the text.
TEST(DescribeOneMessage, ConsumesTheCharactersOfItsMessage) {
  const struct {
    const char* Data;
    size_t Position;
    const char* Text;
    size_t Consumed;
  } cases[] = {
      {"903C7F", 1, "Note On #1: C4, vel 127", 6},
      {"F8903C7F", 3, "Note On #1: C4, vel 127", 6},
      {"F8903C7F", 1, "Timing Clock", 2},
      {"F135F142", 1, "MTC Quarter Frame: 3,5", 4},
      {"C005", 1, "Program Change #1: 5", 4},
      {"B06301B06202B00610", 1, "NRPN: MSB=1 LSB=2, data: MSB: 16", 18},
      {"B06301B06202B00610B02620", 1, "NRPN: MSB=1 LSB=2, data: LSB: 32 MSB: 16", 24},
      {"B06301B06202B00610B02620B02621", 1, "NRPN: MSB=1 LSB=2, data: LSB: 32 MSB: 16", 24},
      {"903C7F", 7, "", 0},
      {"903C7F", 0, "", 0},
      {"F07E7F", 1, "", 0},
  };
  for (const auto& c : cases) {
    TMessageDescription message = DescribeOneMessage(c.Data, c.Position);
    EXPECT_EQ(message.Text, c.Text) << c.Data << " at " << c.Position;
    EXPECT_EQ(message.Consumed, c.Consumed) << c.Data << " at " << c.Position;
  }
}

}  // namespace
}  // namespace korvane
