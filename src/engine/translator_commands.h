#pragma once

#include <string>
#include <vector>

#include "engine/trans_msg.h"

namespace korvane {

class TPresetHandler;
class TTransList;

// The main window's translator commands on the current preset, without the window: each says
// which rows to select afterwards and whether the project changed (the window then marks it
// modified). Main thread; entries are changed through clones and Replace, or through their
// atomic options, so walks on other threads never see a half-made change.

// The preset new entries go to: the current one, or, in a project without presets, a new
// active preset "(unnamed)" that becomes the current one. None when there are presets but no
// current one.
TTransList* PresetForNewEntries(TPresetHandler& project, int& currentPreset);

// A new entry "New Translator" right after the focused row, or at the end with no row
// focused. Returns its row, or -1 when nothing was added.
int AddTranslator(TPresetHandler& project, int& currentPreset, int focusedRow);

// The clone of the entry at `row`, right after it; its row, or -1.
int DuplicateTranslator(TTransList& preset, int row);

// "Are you sure to delete Translator "%s" ?" for one row, "Are you sure to delete these %d
// Translators ?" for several; empty for none.
std::string DeleteTranslatorsQuestion(const TTransList& preset, const std::vector<int>& rows);

// Deletes the entries at `rows`; returns the row to select afterwards: the position of the
// first deleted row, or the last row when that is past the end; -1 (nothing selected) when
// that position is 0 or the list is empty, or nothing was deleted.
int DeleteTranslators(TTransList& preset, std::vector<int> rows);

// Sets the Active option of the entries at `rows`; returns the rows whose option changed.
std::vector<int> SetTranslatorsActive(TTransList& preset, const std::vector<int>& rows,
                                      bool active);

struct TRenameResult {
  // A refused name: the message to show; the old name stays.
  std::string Error;
  bool Changed = false;
};
// The in-place rename: an empty name is refused; a name that differs (case-sensitively) is
// taken.
TRenameResult RenameTranslator(TTransList& preset, int row, const std::string& name);

// The editor's Apply: stores `entry` at the current preset's `row`. Raises std::out_of_range
// ("Translator does not exist !") when there is no current preset or no such row.
void ReplaceTranslator(TPresetHandler& project, int currentPreset, int row, TEntryRef entry);

// Appends the entries to the current preset (made as by AddTranslator when there is none);
// an entry without a name is called "New Translator". Returns their rows, in order: the first
// is focused, all are selected.
std::vector<int> PasteTranslators(TPresetHandler& project, int& currentPreset,
                                  const std::vector<TEntryRef>& entries);

}  // namespace korvane
