#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class TPresetHandler;

inline constexpr std::string_view kTrayExitText = "E&xit";
inline constexpr std::string_view kTrayMidiText = "MIDI";
inline constexpr std::string_view kTrayPresetsText = "&Presets";
inline constexpr std::string_view kTrayShowText = "&Show";
inline constexpr std::string_view kTrayMinimizeText = "&Minimize";

struct TTrayPresetItem {
  std::string Caption;
  bool Checked = false;
  bool operator==(const TTrayPresetItem&) const = default;
};

// What the tray menu shows when it opens: a check item per preset, captioned as in the preset
// list and ticked while the preset is active, the submenu enabled only with two or more of
// them; the default item minimizes a window that is shown and shows one that is not.
struct TTrayMenuState {
  std::vector<TTrayPresetItem> Presets;
  bool PresetsEnabled = false;
  std::string_view ShowText = kTrayShowText;
  bool operator==(const TTrayMenuState&) const = default;
};
// `windowShown`: visible and not minimized. Main thread.
TTrayMenuState TrayMenuState(const TPresetHandler& project, bool windowShown);

enum class TWindowStep { Minimize, Restore, BringToFront };
// The default item minimizes a shown window and restores any other; a double click on the icon
// does the same, except that a shown window of a program that is not active only comes to the
// front.
TWindowStep ShowItemStep(bool windowShown);
TWindowStep IconDoubleClickStep(bool windowShown, bool programActive);

// Minimizing hides the window into the tray only where a tray shows the icon to bring it back.
bool MinimizeHidesWindow(bool trayAvailable, bool showTrayIcon, bool minimizeToTray);

}  // namespace korvane
