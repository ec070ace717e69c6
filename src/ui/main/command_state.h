#pragma once

#include "app/command_enabling.h"

namespace korvane {

// What the enabling of the main window's commands looks at, taken at once.
struct TUiState {
  int PresetCount = 0;
  int SelectedPresets = 0;
  // The list commands by the selections and the clipboard.
  TPresetCommandsEnabled Presets;
  TTranslatorCommandsEnabled Translators;
  bool PanicActive = false;
  bool LogWindowOpen = false;
  bool EventMonitor = true;
  bool HighlightMatches = true;
  // The keystroke switches and "Confirm Program Exit".
  bool SuppressKeysWhenActive = false;
  bool SuppressKeyInWhenActive = false;
  bool ConfirmProgramExit = true;
};

}  // namespace korvane
