/*
 * Runs the editing commands through free functions and marks the project modified when their
 * result shows a change. Translator commands act on the preset at currentPreset_ and do nothing to
 * existing presets' entries through a null pointer: they test Current() first or pass the position
 * on. That position must follow its preset when rows shift, so deleting and moving presets look it
 * up again. Where a free function shares the member's name, the korvane:: prefix is needed,
 * because the bare name would find the member.
 */
#include "app/project_editing.h"

#include <utility>

#include "engine/preset_handler.h"
#include "engine/row_moves.h"
#include "engine/trans_list.h"

namespace korvane {

TTransList* TProjectEditing::Current() const {
  return project_.Get(currentPreset_);
}

void TProjectEditing::SelectPresets(const std::vector<int>& rows) {
  // Rows {2} make 2 current if a preset is there, while {} and {1, 2} give -1. The size is tested
  // first because front() on an empty vector is undefined.
  currentPreset_ = rows.size() == 1 && project_.Get(rows.front()) != nullptr ? rows.front() : -1;
}

int TProjectEditing::AddTranslator(int focusedRow) {
  // An entry with nothing in it is not stored: it changes the project once it is edited.
  return korvane::AddTranslator(project_, currentPreset_, focusedRow);
}

int TProjectEditing::DuplicateTranslator(int row) {
  TTransList* preset = Current();
  const int copy = preset != nullptr ? korvane::DuplicateTranslator(*preset, row) : -1;
  // A negative row means that nothing was copied, so the project is not marked.
  Changed(copy >= 0);
  return copy;
}

int TProjectEditing::DeleteTranslators(const std::vector<int>& rows) {
  TTransList* preset = Current();
  if (preset == nullptr) return -1;
  // The returned row only says what to select, so a change is detected by comparing the counts
  // before and after.
  const int count = preset->Count();
  const int select = korvane::DeleteTranslators(*preset, rows);
  Changed(preset->Count() != count);
  return select;
}

std::vector<int> TProjectEditing::SetTranslatorsActive(const std::vector<int>& rows, bool active) {
  TTransList* preset = Current();
  if (preset == nullptr) return {};
  std::vector<int> changed = korvane::SetTranslatorsActive(*preset, rows, active);
  Changed(!changed.empty());
  return changed;
}

TRenameResult TProjectEditing::RenameTranslator(int row, const std::string& name) {
  TTransList* preset = Current();
  if (preset == nullptr) return {};
  TRenameResult result = korvane::RenameTranslator(*preset, row, name);
  Changed(result.Changed);
  return result;
}

void TProjectEditing::ReplaceTranslator(int row, TEntryRef entry) {
  // If this throws, the next line is not reached and the project is not marked.
  korvane::ReplaceTranslator(project_, currentPreset_, row, std::move(entry));
  Changed(true);
}

std::vector<int> TProjectEditing::MoveTranslators(const std::vector<int>& rows, int offset) {
  TTransList* preset = Current();
  if (preset == nullptr) return rows;
  return MoveSelectedRows(preset->Count(), rows, offset, [&](int from, int to) {
    {
      // The suppression ends with this block, so the Mark below runs outside it, once for each
      // step of the move.
      TModifiedState::TSuppressed quiet(modified_);
      preset->Move(from, to);
    }
    modified_.Mark();
  });
}

TEntryClipboard TProjectEditing::CopyTranslators(const std::vector<int>& rows) const {
  const TTransList* preset = Current();
  if (preset == nullptr || rows.empty()) return {};
  return CopyEntries(*preset, rows);
}

int TProjectEditing::CutTranslators(const std::vector<int>& rows, TEntryClipboard& copied) {
  // The copy has to come first, since the rows are gone after the delete. With no row selected the
  // caller's clipboard is replaced by an empty one.
  copied = CopyTranslators(rows);
  return DeleteTranslators(rows);
}

std::vector<int> TProjectEditing::PasteTranslators(std::string_view data,
                                                   std::vector<std::string>& errors) {
  TPastedEntries pasted = ReadEntryClipboard(data);
  // The caller's list is replaced, not appended to, even when nothing gets pasted.
  errors = std::move(pasted.Errors);
  std::vector<int> rows = korvane::PasteTranslators(project_, currentPreset_, pasted.Entries);
  // Pasted entries are work a close without the save question would lose.
  Changed(!rows.empty());
  return rows;
}

int TProjectEditing::NewPreset() {
  const int position = korvane::NewPreset(project_);
  Changed(position >= 0);
  return position;
}

int TProjectEditing::DuplicatePreset() {
  const int position = korvane::DuplicatePreset(project_, currentPreset_);
  Changed(position >= 0);
  return position;
}

int TProjectEditing::SavePresetAs(const std::string& name) {
  const int position = korvane::SavePresetAs(project_, currentPreset_, name);
  Changed(position >= 0);
  return position;
}

int TProjectEditing::DeletePresets(const std::vector<int>& rows) {
  // The preset is remembered by pointer because its position can shift: with 3 current, deleting
  // row 1 leaves it at 2.
  const TTransList* current = Current();
  const TDeletedPresets deleted = korvane::DeletePresets(project_, rows);
  // Among several, the current one may have gone too, or moved up.
  currentPreset_ = deleted.CurrentCleared ? -1 : project_.IndexOf(current);
  Changed(deleted.Changed);
  return deleted.Select;
}

TPresetRenameResult TProjectEditing::RenamePreset(int position, const std::string& name) {
  TPresetRenameResult result = korvane::RenamePreset(project_, position, name);
  Changed(result.Changed);
  return result;
}

std::vector<int> TProjectEditing::MovePresets(const std::vector<int>& rows, int offset) {
  const TTransList* current = Current();
  std::vector<int> moved = MoveSelectedRows(project_.Count(), rows, offset, [&](int from, int to) {
    {
      TModifiedState::TSuppressed quiet(modified_);
      project_.MovePreset(from, to, true);
    }
    modified_.Mark();
  });
  // Moving other rows past the current preset shifts it as well, so its position is looked up once
  // after the last step.
  currentPreset_ = project_.IndexOf(current);
  return moved;
}

}  // namespace korvane
