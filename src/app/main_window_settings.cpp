/*
 * Carries the main window's options and placement to and from the settings section "Current". One
 * table of keys, VisitKeys, serves both directions: TReader fills the fields and TWriter stores
 * them. The placement has its own keys under the prefix "Main" and goes through the window
 * placement helpers, with the tray options deciding part of it. A store that throws ends the
 * reading or writing of options without an error to the caller.
 */
#include "app/main_window_settings.h"

#include <exception>

#include "app/settings_store.h"

namespace korvane {

namespace {

constexpr std::string_view kPlacementPrefix = "Main";

// Reads or writes one field per key through the same table, so that both sides name the same
// keys in the same order.
template <class TSettings, class TVisit>
void VisitKeys(TSettings& s, TVisit&& visit) {
  // The third argument is the value for a missing key, which reading uses and writing ignores.
  // Passing the field itself keeps its present value: a PresetListWidth of 180 stays 180, while a
  // missing "ShowTrayIcon" turns that option on even if it was off.
  visit("ShowTrayIcon", s.ShowTrayIcon, true);
  visit("ShowSplashScreen", s.ShowSplashScreen, true);
  visit("MinimizeToTray", s.MinimizeToTray, s.MinimizeToTray);
  visit("StartMinimized", s.StartMinimized, s.StartMinimized);
  visit("MainState2Width1", s.PresetListWidth, s.PresetListWidth);
  visit("Tray Animation", s.TrayAnimation, true);
  visit("FriendlyDescriptions", s.FriendlyDescriptions, s.FriendlyDescriptions);
  visit("EventMonitor", s.EventMonitor, true);
  visit("HighlightMatches", s.HighlightMatches, true);
  visit("SettingsFilename", s.SettingsFilename, std::string());
  visit("CurrentProject", s.CurrentProject, std::string());
  visit("DontShowExSettings", s.DontShowExSettings, false);
  visit("DontShowImSettings", s.DontShowImSettings, false);
  // Gives the keys "Column0" to "Column4", so changing the order of the columns changes the
  // meaning of stored widths.
  for (size_t i = 0; i < s.ColumnWidths.size(); ++i)
    visit("Column" + std::to_string(i), s.ColumnWidths[i], s.ColumnWidths[i]);
  visit("ShowLoggerForm", s.ShowLoggerForm, false);
  visit("ShowEditWindow", s.ShowEditWindow, false);
  visit("DontAskForClose", s.DontAskForClose, false);
  visit("SuppressKeysWhenActive", s.SuppressKeysWhenActive, s.SuppressKeysWhenActive);
  visit("SuppressKeyInWhenActive", s.SuppressKeyInWhenActive, s.SuppressKeyInWhenActive);
  visit("MigrationDone", s.MigrationDone, false);
  visit("DoNotShowLoggerWarning", s.DoNotShowLoggerWarning, false);
  visit("DoNotShowAliasAssignment", s.DoNotShowAliasAssignment, false);
  visit("DoNotShowDefaultAliasWarning", s.DoNotShowDefaultAliasWarning, false);
  visit("BuildVersionOfInstalledPresets", s.BuildVersionOfInstalledPresets, 0);
  visit("PresetFolder", s.PresetFolder, std::string());
}

// The overload follows from the field's type, so a new bool, int or string field needs nothing but
// its line in VisitKeys.
struct TReader {
  const TSectionStore& Store;
  void operator()(std::string_view key, bool& field, bool fallback) const {
    field = ReadBool(Store, kCurrentSection, key, fallback);
  }
  void operator()(std::string_view key, int& field, int fallback) const {
    field = ReadInteger(Store, kCurrentSection, key, fallback);
  }
  void operator()(std::string_view key, std::string& field, const std::string& fallback) const {
    field = ReadString(Store, kCurrentSection, key, fallback);
  }
};

// Has the same call shapes as TReader, but takes the fields by value or const reference, because
// Write passes a const object through VisitKeys.
struct TWriter {
  TSectionStore& Store;
  void operator()(std::string_view key, bool field, bool) const {
    WriteBool(Store, kCurrentSection, key, field);
  }
  void operator()(std::string_view key, int field, int) const {
    WriteInteger(Store, kCurrentSection, key, field);
  }
  void operator()(std::string_view key, const std::string& field, const std::string&) const {
    Store.WriteString(kCurrentSection, key, field);
  }
};

}  // namespace

void TMainWindowSettings::Read(const TSectionStore& store) {
  try {
    VisitKeys(*this, TReader{store});
    // Written by the placement, which knows whether the window is shown.
    MainVisible = ReadBool(store, kCurrentSection, "MainVisible", true);
  } catch (const std::exception&) {
    // A store that fails to answer keeps what was read before.
  }
}

void TMainWindowSettings::Write(TSectionStore& store) const {
  try {
    VisitKeys(*this, TWriter{store});
  } catch (const std::exception&) {
    // A store that refuses a value is not worth more than the values written before it.
  }
}

TStartupHints ReadMainWindowPlacement(TPlacementWindow& window, const TSectionStore& store,
                                      const TMainWindowSettings& settings) {
  unsigned flags = kPlaceSize | kPlacePosition | kPlaceMaximized;
  // With the tray icon on and MinimizeToTray off, all four flags are set and a minimized state is
  // restored. With both on, the minimized flag is left out.
  if (!settings.ShowTrayIcon || !settings.MinimizeToTray) flags |= kPlaceMinimized;
  return RestoreWindowPlacement(window, store, kCurrentSection, flags, kPlacementPrefix);
}

void WriteMainWindowPlacement(const TPlacementWindow& window, TSectionStore& store,
                              const TMainWindowSettings& settings) {
  SaveWindowPlacement(window, store, kCurrentSection,
                      kPlaceSize | kPlacePosition | kPlaceMaximized | kPlaceVisible,
                      kPlacementPrefix);
  try {
    // Both values must be written after SaveWindowPlacement, since they overwrite keys it has just
    // saved. If the window is visible while ShowTrayIcon and MinimizeToTray are on, "MainVisible"
    // is first saved as true and then replaced by false, which the next Read finds.
    if (settings.StartMinimized) WriteInteger(store, kCurrentSection, "MainState", 1);
    if (settings.ShowTrayIcon && settings.MinimizeToTray)
      WriteBool(store, kCurrentSection, "MainVisible", false);
  } catch (const std::exception&) {
    // As the placement itself: not worth an error.
  }
}

}  // namespace korvane
