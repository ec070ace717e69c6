/*
 * Works out what the tray menu shows and what a click on it or its icon does to the window, as
 * plain values computed from the arguments without touching a window.
 */
#include "app/tray_menu_state.h"

#include "engine/list_rows.h"
#include "engine/preset_handler.h"
#include "engine/trans_list.h"

namespace korvane {

TTrayMenuState TrayMenuState(const TPresetHandler& project, bool windowShown) {
  TTrayMenuState state;
  for (int i = 0; i < project.Count(); ++i) {
    TPresetRow row = RenderPresetRow(*project.Get(i), i);
    state.Presets.push_back({std::move(row.Caption), row.Checked});
  }
  state.PresetsEnabled = state.Presets.size() >= 2;
  state.ShowText = windowShown ? kTrayMinimizeText : kTrayShowText;
  return state;
}

TWindowStep ShowItemStep(bool windowShown) {
  return windowShown ? TWindowStep::Minimize : TWindowStep::Restore;
}

TWindowStep IconDoubleClickStep(bool windowShown, bool programActive) {
  // Shown but inactive gives BringToFront; shown and active gives Minimize; not shown gives
  // Restore, whether active or not.
  if (windowShown && !programActive) return TWindowStep::BringToFront;
  return ShowItemStep(windowShown);
}

bool MinimizeHidesWindow(bool trayAvailable, bool showTrayIcon, bool minimizeToTray) {
  return trayAvailable && showTrayIcon && minimizeToTray;
}

}  // namespace korvane
