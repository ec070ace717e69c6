#pragma once

#include <vector>

namespace korvane {

class TPresetHandler;

// Which of the main window's list commands are enabled for a selection.

struct TPresetCommandsEnabled {
  bool New = true;
  // Also Save As Text File and Properties.
  bool Rename = false;
  bool Delete = false;
  bool Duplicate = false;
  bool operator==(const TPresetCommandsEnabled&) const = default;
};
// Rename needs one selected row that stands for a preset; Delete at least one (one that
// stands for a preset when only one); Duplicate exactly one.
TPresetCommandsEnabled PresetCommandsEnabled(const TPresetHandler& project,
                                             const std::vector<int>& selectedRows);

struct TTranslatorCommandsEnabled {
  bool Add = true;
  bool Edit = true;
  // Also Cut, Copy, Activate, Deactivate and the Move submenu.
  bool Delete = false;
  // Also Duplicate.
  bool Rename = false;
  bool Paste = false;
  bool operator==(const TTranslatorCommandsEnabled&) const = default;
};
// `clipboardHasEntries`: the private translator format is on the clipboard.
TTranslatorCommandsEnabled TranslatorCommandsEnabled(int selectedCount, bool clipboardHasEntries);

// The editor's Next and Previous: the row to select, or -1 to leave the selection. Next goes
// from a single selected row to the one after it, or to the first row when none is selected;
// Previous to the one before it, or to the last row when none is selected.
int NextTranslatorRow(const std::vector<int>& selectedRows, int rowCount);
int PreviousTranslatorRow(const std::vector<int>& selectedRows, int rowCount);

}  // namespace korvane
