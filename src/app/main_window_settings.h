#pragma once

#include <array>
#include <string>

#include "app/window_placement.h"

namespace korvane {

class TSectionStore;

// The main window's options and remembered values, kept in the section "Current" of the
// settings. The window fills the fields it writes from its state ("ShowLoggerForm": the log
// window is open) and applies what was read. Main thread.
struct TMainWindowSettings {
  bool ShowTrayIcon = true;
  bool ShowSplashScreen = true;
  bool MinimizeToTray = false;
  bool StartMinimized = false;
  // Read only: the placement writes it.
  bool MainVisible = true;
  int PresetListWidth = 145;
  bool TrayAnimation = true;
  bool FriendlyDescriptions = false;
  bool EventMonitor = true;
  // Matching entries and presets light up.
  bool HighlightMatches = true;
  std::string SettingsFilename;
  std::string CurrentProject;
  bool DontShowExSettings = false;
  bool DontShowImSettings = false;
  // The translator list's columns in order; the last one takes what is left.
  std::array<int, 5> ColumnWidths = {150, 30, 165, 165, 200};
  bool ShowLoggerForm = false;
  bool ShowEditWindow = false;
  // The inverse of "Confirm Program Exit".
  bool DontAskForClose = false;
  bool SuppressKeysWhenActive = false;
  bool SuppressKeyInWhenActive = false;
  bool MigrationDone = false;
  bool DoNotShowLoggerWarning = false;
  bool DoNotShowAliasAssignment = false;
  bool DoNotShowDefaultAliasWarning = false;
  // -1 after a failed installation.
  int BuildVersionOfInstalledPresets = 0;
  std::string PresetFolder;

  // Keys that are missing take their defaults; MinimizeToTray, StartMinimized,
  // FriendlyDescriptions, the widths and the keystroke switches keep their values. The first
  // failure ends reading; what was read before it stays.
  void Read(const TSectionStore& store);
  // The first failure ends writing.
  void Write(TSectionStore& store) const;

  bool operator==(const TMainWindowSettings&) const = default;
};

// The main window's placement ("Main" + "Top", "Left", "Height", "Width", "State",
// "Visible"): size, position and maximized state, and the minimized state unless both
// ShowTrayIcon and MinimizeToTray are on.
TStartupHints ReadMainWindowPlacement(TPlacementWindow& window, const TSectionStore& store,
                                      const TMainWindowSettings& settings);
// Size, position, maximized state and visibility; then "MainState" 1 when the program starts
// minimized, and "MainVisible" 0 when it minimizes into the tray icon.
void WriteMainWindowPlacement(const TPlacementWindow& window, TSectionStore& store,
                              const TMainWindowSettings& settings);

}  // namespace korvane
