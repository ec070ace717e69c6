/*
 * Turns MIDI note and controller numbers into display text. Both lookups return an empty string
 * outside 0 to 127. Notes are computed from a twelve-item list and an octave, while controllers
 * are searched in a table and fall back to a numbered text.
 */
#include "midi/midi_names.h"

#include <array>
#include <utility>

#include "midi/format_text.h"

namespace korvane {

namespace {

constexpr std::string_view kNoteNames = "C|C#|D|D#|E|F|F#|G|G#|A|A#|B";
constexpr std::string_view kControllerFormat = "Controller %s";

// Steps over `index` bars and returns a view into `list`, without copying. Index 1 of the note
// list starts behind the first bar and gives "C#"; an index past the last item gives an empty
// view.
std::string_view ListItem(std::string_view list, int index) {
  size_t start = 0;
  for (; index > 0; --index) {
    size_t bar = list.find('|', start);
    if (bar == std::string_view::npos) return {};
    start = bar + 1;
  }
  // For the last item find returns npos; the count is then still larger than what is left, and
  // substr cuts it at the end of the list.
  return list.substr(start, list.find('|', start) - start);
}

// The array size must follow the rows: one row too many does not compile. Numbers may be left out,
// as 3 and 9 are.
constexpr std::array<std::pair<int, std::string_view>, 56> kControllerNames{{
    {0, "Bank Select MSB"},
    {1, "Modulation"},
    {2, "Breath Control"},
    {4, "Foot Controller"},
    {5, "Portamento Time"},
    {6, "Data MSB"},
    {7, "Channel Volume"},
    {8, "Balance"},
    {10, "Pan"},
    {11, "Expression"},
    {32, "Bank Select LSB"},
    {33, "Modulation LSB"},
    {34, "Breath Control LSB"},
    {36, "Foot Controller LSB"},
    {37, "Portamento Time LSB"},
    {38, "Data LSB"},
    {39, "Channel Volume LSB"},
    {40, "Balance LSB"},
    {42, "Pan LSB"},
    {43, "Expression LSB"},
    {44, "Effect 1 LSB"},
    {45, "Effect 2 LSB"},
    {48, "General 1 LSB"},
    {49, "General 2 LSB"},
    {50, "General 3 LSB"},
    {51, "General 4 LSB"},
    {64, "Sustain"},
    {65, "Portamento"},
    {66, "Soft"},
    {67, "Sostenuto"},
    {68, "Legato"},
    {69, "Hold 2"},
    {70, "Sound Variation"},
    {71, "Timbre"},
    {72, "Release Time"},
    {73, "Attack Time"},
    {74, "Brightness"},
    {84, "Portamento Control"},
    {91, "Reverb"},
    {92, "Tremolo"},
    {93, "Chorus"},
    {95, "Phaser"},
    {96, "Data Entry +1"},
    {97, "Data Entry -1"},
    {98, "NRPN LSB"},
    {99, "NRPN MSB"},
    {100, "RPN LSB"},
    {101, "RPN MSB"},
    {120, "All Sound off"},
    {121, "Reset Controllers"},
    {122, "Local Control Switch"},
    {123, "All Notes Off"},
    {124, "Omni Mode Off"},
    {125, "Omni Mode On"},
    {126, "Poly Mode Switch"},
    {127, "Poly Mode On"},
}};

}  // namespace

std::string NoteName(int note) {
  if (note < 0 || note > 127) return {};
  // Note 61 gives 61 % 12 = 1, "C#", and 61 / 12 - 1 = 4, so "C#4". The range test above keeps the
  // remainder from being negative.
  return std::string(ListItem(kNoteNames, note % 12)) + std::to_string(note / 12 - 1);
}

std::string ControllerName(int controller) {
  if (controller < 0 || controller > 127) return {};
  for (const auto& [number, name] : kControllerNames) {
    if (number == controller) return std::string(name);
  }
  // Reached for numbers without a row: 3 becomes "Controller 3".
  return UnnamedControllerText(std::to_string(controller));
}

std::string UnnamedControllerText(std::string_view number) {
  return FormatText(kControllerFormat, {number});
}

}  // namespace korvane
