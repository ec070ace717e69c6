/*
 * Manages the desktop entry that starts the program with the user's session. Creating, deleting
 * and testing all derive the path from the same folder and name, so they act on the same file. A
 * folder lookup that throws std::runtime_error becomes a plain false in all three.
 */
#include "app/startup_shortcut.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "app/program_identity.h"
#include "platform/desktop_entry.h"
#include "platform/desktop_folders.h"

namespace korvane {

namespace {

std::string StartupFolder() {
  return UserAutostartFolder();
}

std::string StartupShortcutName() {
  return ProgramBaseName() + ".desktop";
}

// None without a configuration folder.
std::optional<std::string> KnownShortcutFile() {
  try {
    return StartupShortcutFile();
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

}  // namespace

std::string StartupShortcutFile() {
  return StartupFolder() + "/" + StartupShortcutName();
}

bool CreateStartupShortcut(std::string* error) {
  // Starts as the bare name, so the error text still names the file when StartupFolder throws
  // before the path is built.
  std::string file = StartupShortcutName();
  try {
    const std::string folder = StartupFolder();
    file = folder + "/" + file;
    // Without a program path there is nothing to start, and control falls through to the error
    // text.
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
  const std::optional<std::string> file = KnownShortcutFile();
  std::error_code error;
  // The error_code overload reports failure as false instead of throwing; a file that was not
  // there gives false too.
  return file && std::filesystem::remove(*file, error);
}

bool StartupShortcutExists() {
  const std::optional<std::string> file = KnownShortcutFile();
  std::error_code error;
  return file && std::filesystem::exists(*file, error);
}

}  // namespace korvane
