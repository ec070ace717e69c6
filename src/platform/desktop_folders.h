#pragma once

#include <string>

namespace korvane {

// The user's configuration folder: $XDG_CONFIG_HOME when it is set to an absolute path, else
// $HOME/.config. Looked up at every call, so that a test can point it elsewhere. Raises
// std::runtime_error when neither variable gives a folder.
std::string UserConfigFolder();

// The user's documents folder: XDG_DOCUMENTS_DIR of the user's folder list (user-dirs.dirs
// in UserConfigFolder) when it names an absolute folder, else $HOME/Documents. Raises
// std::runtime_error when HOME is needed and unset.
std::string UserDocumentsFolder();

// Where the desktop looks for programs to start at login: for every user, and for this user
// (below UserConfigFolder, raising as it does).
std::string MachineAutostartFolder();
std::string UserAutostartFolder();

}  // namespace korvane
