#pragma once

#include <array>
#include <string>
#include <string_view>

namespace korvane {

class TTransList;
class TTransMsg;

// What the main window's two lists show, row by row, so that the list views only pass it on.

struct TListColumn {
  std::string_view Title;
  // Pixels at 96 dots per inch; 0: the column takes the width that is left.
  int Width;
  bool RightAligned;
};

inline constexpr std::array<TListColumn, 2> kPresetColumns = {{
    {"Preset", 0, false},
    {"#", 30, true},
}};

enum TTranslatorColumn : int {
  kColumnName = 0,
  kColumnNumber = 1,
  kColumnIncoming = 2,
  kColumnOutgoing = 3,
  kColumnOptions = 4,
};

inline constexpr std::array<TListColumn, 5> kTranslatorColumns = {{
    {"Name", 150, false},
    {"#", 30, true},
    {"Incoming Trigger", 165, false},
    {"Outgoing Action", 165, false},
    {"Options", 0, false},
}};

struct TPresetRow {
  bool Checked = false;
  std::string Caption;
  std::string Number;
  bool operator==(const TPresetRow&) const = default;
};

struct TTranslatorRow {
  bool Checked = false;
  // Indexed by TTranslatorColumn.
  std::array<std::string, kTranslatorColumns.size()> Texts;
  bool operator==(const TTranslatorRow&) const = default;
};

// Check box: active; caption: the name or "(unnamed)"; "#": the position from 0.
TPresetRow RenderPresetRow(const TTransList& preset, int position);

// With `friendly`, the actions' short descriptions (readable MIDI), else their descriptions.
TTranslatorRow RenderTranslatorRow(const TTransMsg& entry, int position, bool friendly);

// "stop", the rules' description (or "N rules"), "thru", joined by ", ".
std::string TranslatorOptionsText(const TTransMsg& entry);

// A MIDI trigger whose message goes on to MIDI Thru after the entry has run.
bool PassesMidiThru(const TTransMsg& entry);

// The rows whose "#" text changes when rows move, come or go from `firstChanged` on: that one
// up to the last of `rowCount` rows; none when it lies past them.
struct TRowRange {
  int First = 0;
  int Last = -1;
  bool Empty() const { return Last < First; }
  bool operator==(const TRowRange&) const = default;
};
TRowRange RenumberedRows(int firstChanged, int rowCount);

}  // namespace korvane
