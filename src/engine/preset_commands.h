#pragma once

#include <string>
#include <vector>

namespace korvane {

class TPresetHandler;

// The main window's preset commands without the window: each returns the position to select
// afterwards (-1: none) and leaves the questions and error boxes to the caller. Main thread.

// A new active preset named by NewPresetName, appended; its position, or -1 when the project
// refused it ("An error occured adding this preset").
int NewPreset(TPresetHandler& project);
inline constexpr const char* kNewPresetError = "An error occured adding this preset";

// The duplicate of the current preset, named by CopyOfPresetName and appended; its position.
// -1 when there is no current preset or its name is empty: Save Preset As runs instead.
int DuplicatePreset(TPresetHandler& project, int currentPreset);

// Save Preset As with a name the name check accepted: a new preset of that name without a
// current preset; the current preset itself when its name is empty; else its duplicate. The
// result is activated; its position, or -1 ("Error saving preset!").
int SavePresetAs(TPresetHandler& project, int currentPreset, const std::string& name);
inline constexpr const char* kSavePresetAsError = "Error saving preset!";
inline constexpr const char* kSavePresetAsTitle = "Save Preset As";
inline constexpr const char* kSavePresetAsPrompt = "Enter the new name of the Preset:";

// The message before deleting: for no row the error "Please select a Preset to delete.", for
// one the question naming it, for several the question with their number.
std::string DeletePresetsMessage(const TPresetHandler& project, const std::vector<int>& rows);
// No row selected: DeletePresetsMessage is an error, not a question.
inline constexpr int kDeletePresetsErrorDelayMs = 200;

struct TDeletedPresets {
  // The lowest deleted position, limited to the last preset; -1 when none is left.
  int Select = -1;
  // A single preset was deleted: there is no current preset any more.
  bool CurrentCleared = false;
  bool Changed = false;
};
TDeletedPresets DeletePresets(TPresetHandler& project, std::vector<int> rows);

struct TPresetRenameResult {
  // A refused name: the message to show, and the in-place editor opens again.
  std::string Error;
  bool Changed = false;
};
TPresetRenameResult RenamePreset(TPresetHandler& project, int position, const std::string& name);

}  // namespace korvane
