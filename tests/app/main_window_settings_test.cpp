/*
 * Checks how the main window's settings travel to and from a section store. It covers a full round
 * trip, reads with missing keys, a store that throws partway, and the window placement saved
 * beside the settings. The stores live in memory, and a subclass that throws after a set number of
 * calls plays the failing one. Settings and placement share the section "Current", but MainVisible
 * gets there through WriteMainWindowPlacement, not through Write.
 */
#include "app/main_window_settings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/settings_store.h"
#include "base/section_store.h"
#include "fake_placement_window.h"

namespace korvane {
namespace {

TEST(MainWindowSettings, WrittenKeysReadBackTheSame) {
  TMainWindowSettings written;
  written.ShowTrayIcon = false;
  written.MinimizeToTray = true;
  written.PresetListWidth = 222;
  written.FriendlyDescriptions = true;
  written.HighlightMatches = false;
  written.SettingsFilename = "/home/me/mine.kvps";
  written.CurrentProject = "/home/me/live.kvpj";
  // Five different widths, so that columns swapped or dropped on the way would show in the
  // comparison.
  written.ColumnWidths = {1, 2, 3, 4, 5};
  written.DontAskForClose = true;
  written.SuppressKeyInWhenActive = true;
  written.BuildVersionOfInstalledPresets = -1;
  written.PresetFolder = "/home/me/Velk's Korvane";
  TMemorySectionStore store;
  written.Write(store);

  // Column keys count from 0, so Column3 holds the fourth width, 4.
  EXPECT_EQ(ReadString(store, "Current", "Column3", ""), "4");
  EXPECT_EQ(ReadString(store, "Current", "Tray Animation", ""), "1");
  EXPECT_EQ(ReadString(store, "Current", "HighlightMatches", ""), "0");
  EXPECT_FALSE(store.ValueExists("Current", "MainVisible")) << "the placement writes it";
  TMainWindowSettings read;
  read.Read(store);
  EXPECT_EQ(read, written);
}

TEST(MainWindowSettings, MissingKeysTakeTheirDefaultsOrKeepTheCurrentValue) {
  TMainWindowSettings settings;
  // An empty store treats the fields in two ways. ShowTrayIcon, DoNotShowAliasAssignment and
  // HighlightMatches go back to fixed defaults, while the others set here come out as they went
  // in, such as the width 321.
  settings.ShowTrayIcon = false;
  settings.MinimizeToTray = true;
  settings.FriendlyDescriptions = true;
  settings.ColumnWidths[4] = 321;
  settings.SuppressKeysWhenActive = true;
  settings.DoNotShowAliasAssignment = true;
  settings.HighlightMatches = false;
  settings.Read(TMemorySectionStore());
  EXPECT_TRUE(settings.ShowTrayIcon);
  EXPECT_TRUE(settings.MinimizeToTray);
  EXPECT_TRUE(settings.FriendlyDescriptions);
  EXPECT_EQ(settings.ColumnWidths[4], 321);
  EXPECT_TRUE(settings.SuppressKeysWhenActive);
  EXPECT_FALSE(settings.DoNotShowAliasAssignment);
  EXPECT_TRUE(settings.HighlightMatches);
  EXPECT_TRUE(settings.MainVisible);
}

// A store that fails after a number of reads or writes.
class TFailingStore final : public TMemorySectionStore {
 public:
  // calls is the number of reads and writes, counted together, that succeed. With 2, the first two
  // calls find 2 and 1, and the third finds 0 and throws.
  explicit TFailingStore(int calls) : calls_(calls) {}
  std::optional<std::string> ReadString(std::string_view section,
                                        std::string_view key) const override {
    Count();
    return TMemorySectionStore::ReadString(section, key);
  }
  void WriteString(std::string_view section, std::string_view key,
                   std::string_view value) override {
    // Counting first means that a refused write leaves nothing in the store.
    Count();
    TMemorySectionStore::WriteString(section, key, value);
  }

 private:
  void Count() const {
    // The count goes on below zero, so each later call throws as well.
    if (calls_-- <= 0) throw ESettingsError("refused");
  }
  // Mutable because ReadString is const and still has to use up a call.
  mutable int calls_;
};

TEST(MainWindowSettings, TheFirstFailureEndsReadingAndWritingQuietly) {
  TMainWindowSettings settings;
  settings.ShowTrayIcon = false;
  settings.ShowSplashScreen = false;
  settings.MinimizeToTray = true;
  TFailingStore writer(2);
  settings.Write(writer);
  EXPECT_TRUE(writer.ValueExists("Current", "ShowSplashScreen"));
  EXPECT_FALSE(writer.ValueExists("Current", "MinimizeToTray"));

  TFailingStore reader(1);
  // The qualified call bypasses the counting override, so filling the store does not use up the
  // one read allowed.
  reader.TMemorySectionStore::WriteString("Current", "ShowTrayIcon", "0");
  reader.TMemorySectionStore::WriteString("Current", "ShowSplashScreen", "0");
  TMainWindowSettings read;
  read.Read(reader);
  EXPECT_FALSE(read.ShowTrayIcon);
  // "0" is stored, but the second read throws before it can be taken, so the field stays true.
  EXPECT_TRUE(read.ShowSplashScreen) << "not read";
}

TEST(MainWindowSettings, PlacementKeepsTheMinimizedStateOnlyWithoutTheTray) {
  TMemorySectionStore store;
  test::TFakeWindow window;
  window.Main = true;
  window.StateNow = TWindowState::Minimized;
  window.WholeProgramMinimized = true;

  TMainWindowSettings tray;
  tray.MinimizeToTray = true;
  tray.StartMinimized = true;
  WriteMainWindowPlacement(window, store, tray);
  EXPECT_EQ(ReadInteger(store, "Current", "MainState", -1), 1);
  EXPECT_EQ(ReadInteger(store, "Current", "MainVisible", -1), 0);
  EXPECT_EQ(ReadMainWindowPlacement(window, store, tray).StartState, std::nullopt);

  // The store is unchanged since the write above. The settings given to the read decide whether
  // the saved minimized state is used.
  TMainWindowSettings noTray = tray;
  noTray.ShowTrayIcon = false;
  EXPECT_EQ(ReadMainWindowPlacement(window, store, noTray).StartState, TWindowState::Minimized);

  TMainWindowSettings shown;
  window.StateNow = TWindowState::Normal;
  window.WholeProgramMinimized = false;
  WriteMainWindowPlacement(window, store, shown);
  EXPECT_EQ(ReadInteger(store, "Current", "MainVisible", -1), 1);
  EXPECT_EQ(ReadInteger(store, "Current", "MainState", -1), 0);
}

}  // namespace
}  // namespace korvane
