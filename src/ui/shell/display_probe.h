#pragma once

namespace korvane {

// Whether the GUI can start: a Qt platform was chosen by the user (QT_QPA_PLATFORM), or an X
// display opens, or a Wayland display's socket is there (Qt is then told to use it). Qt ends
// the process when its platform cannot open, so this is asked first.
bool PrepareDisplay();

}  // namespace korvane
