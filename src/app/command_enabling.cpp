/*
 * Works out from the selection which list commands are enabled and which row the editor steps to,
 * changing nothing itself.
 */
#include "app/command_enabling.h"

#include "engine/preset_handler.h"

namespace korvane {

TPresetCommandsEnabled PresetCommandsEnabled(const TPresetHandler& project,
                                             const std::vector<int>& selectedRows) {
  const bool one = selectedRows.size() == 1;
  // The size test comes first because front() on an empty vector is undefined.
  const bool onePreset = one && project.Get(selectedRows.front()) != nullptr;
  TPresetCommandsEnabled enabled;
  enabled.Rename = onePreset;
  // With two or more rows selected, Delete is enabled without asking whether they stand for
  // presets.
  enabled.Delete = one ? onePreset : !selectedRows.empty();
  enabled.Duplicate = one;
  return enabled;
}

TTranslatorCommandsEnabled TranslatorCommandsEnabled(int selectedCount, bool clipboardHasEntries) {
  TTranslatorCommandsEnabled enabled;
  enabled.Delete = selectedCount > 0;
  enabled.Rename = selectedCount == 1;
  enabled.Paste = clipboardHasEntries;
  return enabled;
}

int NextTranslatorRow(const std::vector<int>& selectedRows, int rowCount) {
  if (selectedRows.empty()) return rowCount > 0 ? 0 : -1;
  // There is no wrap-around: with 5 rows and row 4 selected, 4 + 1 reaches rowCount and gives -1.
  if (selectedRows.size() != 1 || selectedRows.front() + 1 >= rowCount) return -1;
  return selectedRows.front() + 1;
}

int PreviousTranslatorRow(const std::vector<int>& selectedRows, int rowCount) {
  if (selectedRows.empty()) return rowCount > 0 ? rowCount - 1 : -1;
  if (selectedRows.size() != 1 || selectedRows.front() <= 0) return -1;
  return selectedRows.front() - 1;
}

}  // namespace korvane
