#pragma once

#include <string>

namespace korvane {

// The user's autostart entry of this program (the option to start it with the desktop
// session): "<ProgramBaseName>.desktop" in $XDG_CONFIG_HOME/autostart, starting ProgramFile
// without arguments in ProgramFolder. Main thread.
std::string StartupShortcutFile();

// Creates the autostart folder when missing. On failure false, with "Error creating shortcut
// <file>." in `error` when given.
bool CreateStartupShortcut(std::string* error = nullptr);
// True when the entry was there and is gone.
bool DeleteStartupShortcut();
bool StartupShortcutExists();

}  // namespace korvane
