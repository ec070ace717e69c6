/*
 * Checks how a window's placement is written to a settings section and applied again, on a fake
 * window that records what is set on it. The flags choose the parts: 1 size, 2 position, 4 the
 * maximized state, 8 the minimized state, 16 visibility and 32 style. On restore, a position
 * counts from the corner of the work area and is pulled back when it lies outside. The main window
 * differs: its state and visibility come back as startup hints for the caller.
 */
#include "app/window_placement.h"

#include <gtest/gtest.h>

#include <map>

#include "app/settings_store.h"
#include "app/temp_config_home.h"
#include "engine/ini_file.h"
#include "fake_placement_window.h"

namespace korvane {
namespace {

using test::TFakeWindow;

using TKeys = std::map<std::string, int>;

// Puts the given keys into a LogWindow section; a key left out of the map is missing there, which
// is how the cases reach the defaults.
TIniFile Stored(const TKeys& keys) {
  TIniFile ini;
  for (const auto& [key, value] : keys)
    WriteInteger(ini, "LogWindow", key, value);
  return ini;
}

TEST(WindowPlacement, RestoredPositionIsKeptOnTheWorkArea) {
  struct TCase {
    const char* Name;
    TKeys Keys;
    // With flag 1 alone the window keeps its corner at 10, 20. The stored height of 5000 is cut to
    // the 1040 of the work area, so the bottom edge lies at 1060.
    unsigned Flags;
    TRect Work;
    // An owner spanning 100 to 700 and 100 to 500 has its centre at 400, 300, which puts a window
    // of 400 by 300 at 200, 150.
    std::optional<TRect> Owner;
    TRect Expected;
  };
  const TRect screen{0, 0, 1920, 1040};
  const TRect belowPanel{0, 28, 1920, 1080};
  // The fake window starts as 400 by 300. Centred on the screen its left is (1920 - 400) / 2 = 760
  // and its top (1040 - 300) / 2 = 370; below the panel the top is 28 + (1052 - 300) / 2 = 404. A
  // window outside is pulled in until 30 pixels show: left 5000 becomes 1920 - 30 = 1890, left
  // -2000 becomes 30 - 400 = -370. The top edge may not leave the work area upwards, so 28 - 50 =
  // -22 becomes 28.
  const TCase cases[] = {
      {"stored position", {{"Top", 100}, {"Left", 200}}, 2, screen, {}, {200, 100, 600, 400}},
      {"relative to the work area",
       {{"Top", 10}, {"Left", 0}},
       2,
       belowPanel,
       {},
       {0, 38, 400, 338}},
      {"Top -10000 centres on the work area",
       {{"Top", -10000}, {"Left", 5}},
       2,
       screen,
       {},
       {760, 370, 1160, 670}},
      {"no position centres", {}, 2, belowPanel, {}, {760, 404, 1160, 704}},
      {"centred on a visible owner",
       {},
       2,
       screen,
       TRect{100, 100, 700, 500},
       {200, 150, 600, 450}},
      {"left beyond the right edge",
       {{"Top", 100}, {"Left", 5000}},
       2,
       screen,
       {},
       {1890, 100, 2290, 400}},
      {"right edge left of the work area",
       {{"Top", 100}, {"Left", -2000}},
       2,
       screen,
       {},
       {-370, 100, 30, 400}},
      {"top below the bottom edge",
       {{"Top", 3000}, {"Left", 10}},
       2,
       screen,
       {},
       {10, 1010, 410, 1310}},
      {"top above the work area",
       {{"Top", -50}, {"Left", 10}},
       2,
       belowPanel,
       {},
       {10, 28, 410, 328}},
      {"size read and limited to the work area",
       {{"Height", 5000}, {"Width", 640}},
       1,
       screen,
       {},
       {10, 20, 650, 1060}},
      {"size without its flag is kept",
       {{"Height", 5000}, {"Width", 640}},
       2,
       screen,
       {},
       {760, 370, 1160, 670}},
  };
  for (const TCase& c : cases) {
    TFakeWindow window;
    window.Work = c.Work;
    window.Owner = c.Owner;
    RestoreWindowPlacement(window, Stored(c.Keys), "LogWindow", c.Flags);
    // The whole list is compared, so the bounds must be set exactly once, already corrected.
    EXPECT_EQ(window.BoundsSet, (std::vector<TRect>{c.Expected})) << c.Name;
  }
}

TEST(WindowPlacement, MaximizedWindowSavesItsNormalPlacementAndComesBackMaximized) {
  TFakeWindow window;
  window.StateNow = TWindowState::Maximized;
  window.BoundsNow = {0, 0, 1920, 1040};
  // This is what gets saved, 900 - 100 = 800 wide and 650 - 50 = 600 high. The maximized bounds
  // would leave no normal size to return to.
  window.Normal = TRect{100, 50, 900, 650};
  TIniFile ini;
  SaveWindowPlacement(window, ini, "LogWindow", 1 | 2 | 4);
  EXPECT_EQ(ini.ToText(),
            "[LogWindow]\r\nState=2\r\nTop=50\r\nLeft=100\r\nHeight=600\r\nWidth=800\r\n");

  TFakeWindow restored;
  restored.Work = {0, 28, 1920, 1080};
  const TStartupHints hints = RestoreWindowPlacement(restored, ini, "LogWindow", 1 | 2 | 4);
  // The stored top of 50 counts from the work area, which starts at 28 here, so the window lands
  // at 78.
  EXPECT_EQ(restored.BoundsSet, (std::vector<TRect>{{100, 78, 900, 678}}));
  EXPECT_EQ(restored.StateNow, TWindowState::Maximized);
  // This is not the main window, so the state was applied directly and no hint remains.
  EXPECT_EQ(hints, TStartupHints{});
}

TEST(WindowPlacement, SavedStateDependsOnItsFlag) {
  struct TCase {
    const char* Name;
    TWindowState State;
    bool Main;
    bool ProgramMinimized;
    unsigned Flags;
    int ExpectedState;
    int ExpectedLeft;  // the normal placement's 100 or the window's 10
  };
  // State 0 is normal, 1 minimized and 2 maximized. A state without its flag is saved as 0,
  // together with the window's current left instead of the normal one. When the whole program is
  // minimized, that decides for the main window: in the last row Maximized is not saved as 2
  // although flag 4 is set.
  const TCase cases[] = {
      {"minimized with flag 8", TWindowState::Minimized, false, false, 2 | 8, 1, 100},
      {"minimized without flag 8", TWindowState::Minimized, false, false, 2 | 4, 0, 10},
      {"maximized without flag 4", TWindowState::Maximized, false, false, 2 | 8, 0, 10},
      {"main window of a minimized program", TWindowState::Normal, true, true, 2 | 8, 1, 10},
      {"main window of a minimized program, no flag 8", TWindowState::Maximized, true, true, 2 | 4,
       0, 10},
  };
  for (const TCase& c : cases) {
    TFakeWindow window;
    window.StateNow = c.State;
    window.Main = c.Main;
    window.WholeProgramMinimized = c.ProgramMinimized;
    window.Normal = TRect{100, 50, 900, 650};
    TIniFile ini;
    // The last argument is put before each key, so State is stored as MainState.
    SaveWindowPlacement(window, ini, "Current", c.Flags, "Main");
    EXPECT_EQ(ReadInteger(ini, "Current", "MainState", -1), c.ExpectedState) << c.Name;
    EXPECT_EQ(ReadInteger(ini, "Current", "MainLeft", -1), c.ExpectedLeft) << c.Name;
  }
}

TEST(WindowPlacement, MainWindowStateAndVisibilityBecomeStartupHints) {
  TFakeWindow main;
  main.Main = true;
  const TIniFile ini = Stored({{"MainState", 2}, {"MainVisible", 0}});
  TIniFile renamed;
  // Stored fills only the LogWindow section, so the keys are copied to the section that is
  // restored below.
  for (const char* key : {"MainState", "MainVisible"})
    renamed.WriteString("Current", key, *ini.ReadString("LogWindow", key));
  const TStartupHints hints = RestoreWindowPlacement(main, renamed, "Current", 4 | 8 | 16, "Main");
  EXPECT_EQ(hints.StartState, TWindowState::Maximized);
  EXPECT_EQ(hints.ShowMainWindow, false);
  // The window itself keeps its state and stays visible, although the keys say maximized and
  // hidden.
  EXPECT_EQ(main.StateNow, TWindowState::Normal);
  EXPECT_TRUE(main.VisibleNow);

  // Without stored keys the main window shows, another window stays hidden.
  TFakeWindow other;
  EXPECT_EQ(RestoreWindowPlacement(main, TIniFile(), "Current", 16, "Main").ShowMainWindow, true);
  RestoreWindowPlacement(other, TIniFile(), "LogWindow", 16);
  EXPECT_FALSE(other.VisibleNow);
}

TEST(WindowPlacement, StayOnTopStyleKeepsTheRestoredPosition) {
  TFakeWindow window;
  RestoreWindowPlacement(window, Stored({{"Top", 100}, {"Left", 200}, {"Style", 3}}), "LogWindow",
                         2 | 32);
  EXPECT_EQ(window.StyleNow, 3);
  // The current bounds are checked here, not the list of calls, because what counts is where the
  // window ends up once the style is set.
  EXPECT_EQ(window.BoundsNow, (TRect{200, 100, 600, 400}));

  TIniFile saved;
  window.VisibleNow = false;
  // Only the parts named by the flags are written, so no position, size or state key appears.
  SaveWindowPlacement(window, saved, "LogWindow", 16 | 32);
  EXPECT_EQ(saved.ToText(), "[LogWindow]\r\nVisible=0\r\nStyle=3\r\n");
}

TEST(WindowPlacement, RefusedWritesAreIgnored) {
  test::TTempConfigHome home;
  auto reader = OpenRegistryStore(WriteKeyPath(), false);
  TFakeWindow window;
  // 63 is all six flags together, so every part is asked for on a store that was opened without
  // write access.
  EXPECT_NO_THROW(SaveWindowPlacement(window, *reader, "LogWindow", 63));
}

TEST(WindowPlacement, CentreWindowOnOwnerOrWorkArea) {
  TFakeWindow window;
  CentreWindow(window);
  EXPECT_EQ(window.BoundsNow, (TRect{760, 370, 1160, 670}));
  window.Owner = TRect{2100, 100, 2300, 300};  // off the work area's right edge
  CentreWindow(window);
  // The owner's centre is 2200, 200, which gives left 2000 and top 50; the left is then pulled
  // back to 1920 - 30 = 1890.
  EXPECT_EQ(window.BoundsNow, (TRect{1890, 50, 2290, 350}));
}

}  // namespace
}  // namespace korvane
