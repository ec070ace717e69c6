#pragma once

namespace korvane {

// What the enabling of the main window's commands looks at, taken at once.
struct TUiState {
  int PresetCount = 0;
  int SelectedPresets = 0;
  // Exactly one preset row is selected and it stands for a preset of the project.
  bool OnePresetSelected = false;
  bool HasCurrentPreset = false;
  int SelectedEntries = 0;
  // The private translator format is on the clipboard.
  bool ClipboardHasEntries = false;
  bool PanicActive = false;
  bool LogWindowOpen = false;
  bool EventMonitor = true;
  bool HighlightMatches = true;
};

}  // namespace korvane
