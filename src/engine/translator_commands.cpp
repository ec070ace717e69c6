/*
 * Turns row numbers picked in a list into edits of a TTransList and reports which rows to select
 * or that nothing changed. Adding and pasting go through PresetForNewEntries first, which can
 * create a preset and reset the caller's currentPreset. Commands on an existing row ask the list
 * for its entry and test the answer for null, so a stale row changes nothing. A stored entry is
 * renamed by replacing it with an altered clone, while its Active flag is exchanged in place.
 */
#include "engine/translator_commands.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/preset_handler.h"
#include "engine/preset_naming.h"
#include "engine/row_moves.h"
#include "engine/trans_list.h"

namespace korvane {

TTransList* PresetForNewEntries(TPresetHandler& project, int& currentPreset) {
  if (project.Count() == 0) {
    if (!project.AddPreset(std::string(kUnnamedPresetName))) return nullptr;
    // The project was empty a moment ago, so the preset just added sits at index 0.
    project.Get(0)->SetActive(true);
    currentPreset = 0;
  }
  return project.Get(currentPreset);
}

int AddTranslator(TPresetHandler& project, int& currentPreset, int focusedRow) {
  TTransList* preset = PresetForNewEntries(project, currentPreset);
  if (preset == nullptr) return -1;
  const int count = preset->Count();
  // With five entries, a focused row 2 gives row 3, while -1 or 5 gives 5, which appends.
  const int row = focusedRow >= 0 && focusedRow < count ? focusedRow + 1 : count;
  return preset->Insert(row, TEntryRef::Make(std::string(kNewTranslatorName)));
}

int DuplicateTranslator(TTransList& preset, int row) {
  TEntryRef source = TEntryRef::Share(preset.Get(row));
  if (!source) return -1;
  // Inserting a clone keeps later changes to the copy away from the source.
  return preset.Insert(row + 1, source->Clone());
}

std::string DeleteTranslatorsQuestion(const TTransList& preset, const std::vector<int>& rows) {
  if (rows.empty()) return {};
  if (rows.size() == 1) {
    const TEntryRef entry = TEntryRef::Share(preset.Get(rows.front()));
    return "Are you sure to delete Translator \"" + (entry ? entry->Name : std::string()) + "\" ?";
  }
  return "Are you sure to delete these " + std::to_string(rows.size()) + " Translators ?";
}

int DeleteTranslators(TTransList& preset, std::vector<int> rows) {
  rows = SortedRows(std::move(rows));
  // Rows without an entry must go before the first deletion, because rows.front() later decides
  // the selection and has to be a row that was really deleted.
  std::erase_if(rows, [&preset](int row) { return preset.Get(row) == nullptr; });
  if (rows.empty()) return -1;
  // From the last, so that the rows still to go keep their positions.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row)
    preset.Delete(*row);
  const int count = preset.Count();
  // Deleting rows 2 and 4 of five leaves three entries and selects 2; deleting only row 4 leaves
  // four and selects 3.
  const int select = std::min(rows.front(), count - 1);
  return rows.front() == 0 || count == 0 ? -1 : select;
}

std::vector<int> SetTranslatorsActive(TTransList& preset, const std::vector<int>& rows,
                                      bool active) {
  std::vector<int> changed;
  for (int row : SortedRows(rows)) {
    const TEntryRef entry = TEntryRef::Share(preset.Get(row));
    // The exchange sets the flag and yields its old value in one step, so a row already in the
    // wanted state is not reported.
    if (entry && entry->Active.exchange(active) != active) changed.push_back(row);
  }
  return changed;
}

TRenameResult RenameTranslator(TTransList& preset, int row, const std::string& name) {
  // The name is checked before the row, so a refused name gives its error even when the row has no
  // entry.
  if (std::string error = TranslatorNameError(name); !error.empty()) return {error, false};
  const TEntryRef entry = TEntryRef::Share(preset.Get(row));
  if (!entry || entry->Name == name) return {};
  TEntryRef renamed = entry->Clone();
  renamed->Name = name;
  preset.Replace(row, std::move(renamed));
  return {{}, true};
}

void ReplaceTranslator(TPresetHandler& project, int currentPreset, int row, TEntryRef entry) {
  TTransList* preset = project.Get(currentPreset);
  if (preset == nullptr || preset->Get(row) == nullptr || !entry)
    throw std::out_of_range("Translator does not exist !");
  preset->Replace(row, std::move(entry));
}

std::vector<int> PasteTranslators(TPresetHandler& project, int& currentPreset,
                                  const std::vector<TEntryRef>& entries) {
  std::vector<int> rows;
  if (entries.empty()) return rows;
  TTransList* preset = PresetForNewEntries(project, currentPreset);
  if (preset == nullptr) return rows;
  for (const TEntryRef& entry : entries) {
    // This writes through the reference, so the caller's own entry gets the name too; the
    // references must not be null.
    if (entry->Name.empty()) entry->Name = kNewTranslatorName;
    // An entry the preset does not take is skipped, so the result can be shorter than the input.
    if (const int row = preset->Add(entry); row >= 0) rows.push_back(row);
  }
  return rows;
}

}  // namespace korvane
