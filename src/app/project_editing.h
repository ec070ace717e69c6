#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/modified_state.h"
#include "engine/entry_clipboard.h"
#include "engine/preset_commands.h"
#include "engine/translator_commands.h"

namespace korvane {

class TPresetHandler;
class TTransList;

// The main window's editing of the project without the window: the current preset, the
// commands on presets and entries, and which of them mark the project modified. The window
// asks its questions first and then calls these. Main thread.
class TProjectEditing {
 public:
  explicit TProjectEditing(TPresetHandler& project) : project_(project) {}

  TPresetHandler& Project() const { return project_; }
  TModifiedState& Modified() { return modified_; }
  bool ShownModified() const { return korvane::ShownModified(modified_, project_); }
  std::string Title() const { return MainWindowTitle(modified_, project_); }

  // The preset the translator list shows; -1: none.
  int CurrentPreset() const { return currentPreset_; }
  // None when there is no current preset.
  TTransList* Current() const;
  // The single selected preset row, or -1 for none or several.
  void SelectPresets(const std::vector<int>& rows);
  // The project was loaded, merged or closed: no preset is current.
  void ForgetCurrentPreset() { currentPreset_ = -1; }

  // Translators of the current preset; each returns the rows to select afterwards.
  int AddTranslator(int focusedRow);
  int DuplicateTranslator(int row);
  int DeleteTranslators(const std::vector<int>& rows);
  // Check boxes and Activate/Deactivate; returns the rows that changed.
  std::vector<int> SetTranslatorsActive(const std::vector<int>& rows, bool active);
  TRenameResult RenameTranslator(int row, const std::string& name);
  // Raises std::out_of_range("Translator does not exist !").
  void ReplaceTranslator(int row, TEntryRef entry);
  std::vector<int> MoveTranslators(const std::vector<int>& rows, int offset);
  // None when no row is selected or there is no current preset.
  TEntryClipboard CopyTranslators(const std::vector<int>& rows) const;
  // Copy, then delete without asking; returns the row to select.
  int CutTranslators(const std::vector<int>& rows, TEntryClipboard& copied);
  // The private format's bytes; returns the pasted rows (the first is focused), and the
  // problems met.
  std::vector<int> PasteTranslators(std::string_view data, std::vector<std::string>& errors);

  // Presets; each returns the position to select afterwards (-1: none).
  int NewPreset();
  int DuplicatePreset();
  int SavePresetAs(const std::string& name);
  int DeletePresets(const std::vector<int>& rows);
  TPresetRenameResult RenamePreset(int position, const std::string& name);
  std::vector<int> MovePresets(const std::vector<int>& rows, int offset);

 private:
  // After a change the user made.
  void Changed(bool changed) {
    if (changed) modified_.Mark();
  }

  TPresetHandler& project_;
  TModifiedState modified_;
  int currentPreset_ = -1;
};

}  // namespace korvane
