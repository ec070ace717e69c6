/*
 * Carries out preset commands on a TPresetHandler and reports each outcome as a position, a text
 * or a small result struct. Creating a preset and saving one under a name end in Activated;
 * duplicating does not call it. Deletion takes row positions, which can go stale once the list
 * changes, so its result carries the position to select next.
 */
#include "engine/preset_commands.h"

#include <algorithm>
#include <utility>

#include "engine/preset_handler.h"
#include "engine/preset_naming.h"
#include "engine/row_moves.h"
#include "engine/trans_list.h"

namespace korvane {

namespace {

// A null preset gives -1, so callers can pass on a failed lookup or copy unchecked.
int Activated(TPresetHandler& project, TTransList* preset) {
  if (preset == nullptr) return -1;
  preset->SetActive(true);
  return project.IndexOf(preset);
}

}  // namespace

int NewPreset(TPresetHandler& project) {
  const std::string name = NewPresetName(project);
  if (!project.AddPreset(name)) return -1;
  return Activated(project, project.Get(project.FindPreset(name)));
}

int DuplicatePreset(TPresetHandler& project, int currentPreset) {
  const TTransList* source = project.Get(currentPreset);
  if (source == nullptr || source->Name.empty()) return -1;
  // The name is chosen before the copy joins the project, so the copy itself cannot count as a
  // name already taken.
  const std::string name = CopyOfPresetName(project, source->Name);
  TTransList* copy = project.AddCopyOfPreset(*source);
  if (copy == nullptr) return -1;
  copy->SetName(name);
  return project.IndexOf(copy);
}

int SavePresetAs(TPresetHandler& project, int currentPreset, const std::string& name) {
  TTransList* current = project.Get(currentPreset);
  if (current == nullptr) {
    if (!project.AddPreset(name)) return -1;
    return Activated(project, project.Get(project.FindPreset(name)));
  }
  if (current->Name.empty()) {
    current->SetName(name);
    return Activated(project, current);
  }
  TTransList* copy = project.AddCopyOfPreset(*current);
  if (copy != nullptr) copy->SetName(name);
  return Activated(project, copy);
}

std::string DeletePresetsMessage(const TPresetHandler& project, const std::vector<int>& rows) {
  if (rows.empty()) return "Please select a Preset to delete.";
  if (rows.size() == 1) {
    const TTransList* preset = project.Get(rows.front());
    return "Are you sure to delete Preset \"" + (preset ? preset->Name : std::string()) +
           "\" ?\r\nThis can't be undone later !";
  }
  return "Are you sure you want to delete these " + std::to_string(rows.size()) +
         " presets?\r\nThis can't be undone later !";
}

TDeletedPresets DeletePresets(TPresetHandler& project, std::vector<int> rows) {
  TDeletedPresets result;
  rows = SortedRows(std::move(rows));
  // Set before the deletions, so it reflects the rows requested, not those actually deleted.
  result.CurrentCleared = rows.size() == 1;
  // The highest first, so that the rows still to go keep their positions.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row)
    result.Changed = project.DeletePreset(*row) || result.Changed;
  // With rows 3 and 4 of five presets deleted, three remain and 3 is limited to 2. The count check
  // keeps the upper bound of the clamp from falling below zero.
  if (!rows.empty() && project.Count() > 0)
    result.Select = std::clamp(rows.front(), 0, project.Count() - 1);
  return result;
}

TPresetRenameResult RenamePreset(TPresetHandler& project, int position, const std::string& name) {
  TTransList* preset = project.Get(position);
  if (preset == nullptr || !PresetNameEditable(preset->Name)) return {};
  if (std::string error = PresetNameError(project, name, position); !error.empty())
    return {error, false};
  // Entering the same name again yields neither an error nor a change.
  if (preset->Name == name) return {};
  preset->SetName(name);
  return {{}, true};
}

}  // namespace korvane
