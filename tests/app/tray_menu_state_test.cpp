/*
 * Checks the decisions behind the tray icon and its menu, which depend only on the project and a
 * few flags and so need no window. TrayMenuState lists the presets and picks the text of the show
 * item. ShowItemStep and IconDoubleClickStep choose what is done to the window, and
 * MinimizeHidesWindow tells whether minimizing also hides it.
 */
#include "app/tray_menu_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/preset_handler.h"
#include "engine/trans_list.h"
#include "engine/translate_params.h"

namespace korvane {
namespace {

using Items = std::vector<TTrayPresetItem>;

TEST(TrayMenuState, PresetsAreListedWithTheirStateAndEnabledFromTwoOn) {
  TGlobalTranslateParams context;
  TPresetHandler project(context, {});
  EXPECT_EQ(TrayMenuState(project, true), (TTrayMenuState{{}, false, kTrayMinimizeText}));

  project.AddPreset("Drums");
  project.Get(0)->SetActive(true);
  EXPECT_EQ(TrayMenuState(project, true).Presets, (Items{{"Drums", true}}));
  EXPECT_FALSE(TrayMenuState(project, true).PresetsEnabled);

  // A preset without a name shows as in the preset list.
  project.AddPreset("");
  // A new preset is inactive until SetActive is called, hence the false beside the second name.
  const TTrayMenuState two = TrayMenuState(project, true);
  EXPECT_EQ(two.Presets, (Items{{"Drums", true}, {"(unnamed)", false}}));
  EXPECT_TRUE(two.PresetsEnabled);
}

TEST(TrayMenuState, TheDefaultItemMinimizesAShownWindowAndShowsAnyOther) {
  TGlobalTranslateParams context;
  TPresetHandler project(context, {});
  EXPECT_EQ(TrayMenuState(project, true).ShowText, "&Minimize");
  EXPECT_EQ(TrayMenuState(project, false).ShowText, "&Show");
  EXPECT_EQ(ShowItemStep(true), TWindowStep::Minimize);
  EXPECT_EQ(ShowItemStep(false), TWindowStep::Restore);
  // The icon brings a shown window of an inactive program to the front first.
  EXPECT_EQ(IconDoubleClickStep(true, false), TWindowStep::BringToFront);
  // The second argument tells whether the program is active; a shown window is minimized by a
  // double click only then.
  EXPECT_EQ(IconDoubleClickStep(true, true), TWindowStep::Minimize);
  EXPECT_EQ(IconDoubleClickStep(false, false), TWindowStep::Restore);
}

TEST(TrayMenuState, MinimizingHidesTheWindowOnlyIntoAShownTray) {
  struct TCase {
    bool trayAvailable;
    bool showTrayIcon;
    bool minimizeToTray;
    bool hides;
  };
  // The window hides only when all three conditions hold; each of the last three rows clears a
  // different one.
  const TCase cases[] = {
      {true, true, true, true},
      {true, true, false, false},
      {true, false, true, false},
      // No notification area: the window could not be brought back.
      {false, true, true, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(MinimizeHidesWindow(c.trayAvailable, c.showTrayIcon, c.minimizeToTray), c.hides)
        << c.trayAvailable << c.showTrayIcon << c.minimizeToTray;
}

}  // namespace
}  // namespace korvane
