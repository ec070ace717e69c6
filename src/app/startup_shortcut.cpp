#include "app/startup_shortcut.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/desktop_entry.h"
#include "app/program_identity.h"
#include "app/user_config_folder.h"

namespace korvane {

namespace {

std::string StartupFolder() {
  return UserConfigFolder() + "/autostart";
}

std::string StartupShortcutName() {
  return ProgramBaseName() + ".desktop";
}

}  // namespace

std::string StartupShortcutFile() {
  return StartupFolder() + "/" + StartupShortcutName();
}

bool CreateStartupShortcut(std::string* error) {
  std::string file = StartupShortcutName();
  try {
    const std::string folder = StartupFolder();
    file = folder + "/" + file;
    if (!ProgramFile().empty()) {
      WriteDesktopEntry(folder, StartupShortcutName(), kProgramTitle, {ProgramFile()},
                        ProgramFolder());
      return true;
    }
  } catch (const std::runtime_error&) {
    // Reported below, as every other failure.
  }
  if (error != nullptr) *error = "Error creating shortcut " + file + ".";
  return false;
}

bool DeleteStartupShortcut() {
  std::error_code error;
  try {
    return std::filesystem::remove(StartupShortcutFile(), error);
  } catch (const std::runtime_error&) {
    return false;
  }
}

bool StartupShortcutExists() {
  std::error_code error;
  try {
    return std::filesystem::exists(StartupShortcutFile(), error);
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace korvane
