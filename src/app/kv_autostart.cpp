/*
 * Installs and removes the autostart entry, trying the machine-wide folder before the user's.
 * InstallAutostart and UninstallAutostart choose the folder and report the outcome; the methods
 * ending in "In" work on one folder, give the details as information messages and return a result
 * that decides whether the other folder is tried. Installing stops at the first folder that takes
 * the entry, removing at the first that gave one up, so one call writes or removes one entry at
 * most.
 */
#include <filesystem>

#include "app/kv_high_level.h"
#include "app/path_helpers.h"
#include "app/program_identity.h"
#include "platform/desktop_entry.h"
#include "platform/desktop_folders.h"

// The autostart entry is a desktop entry named after the program title in the desktop's
// autostart folder: the folder for every user first, then the user's own. It starts the
// program with "/start".

namespace korvane {
namespace {

constexpr const char* kAutostartArgument = "/start";

// Installing and uninstalling both take the name from here; were they to differ, an installed
// entry would not be found again.
std::string EntryFileName() {
  return SafeFileName(kProgramTitle) + ".desktop";
}

std::string Title() {
  return kProgramTitle;
}

}  // namespace

std::string TKVHighLevel::AutostartFolder(bool machineWide) const {
  if (machineWide) {
    // A folder given in the setup replaces the desktop's own, which is then not asked for.
    return setup_.MachineAutostartFolder.empty() ? MachineAutostartFolder()
                                                 : setup_.MachineAutostartFolder;
  }
  return setup_.UserAutostartFolder.empty() ? UserAutostartFolder() : setup_.UserAutostartFolder;
}

void TKVHighLevel::InstallAutostart() {
  if (InstallAutostartIn(true)) {
    Message("Successfully installed autostart of " + Title(), kDetail);
  } else if (InstallAutostartIn(false)) {
    Message("Successfully installed autostart of " + Title() + " for this user", kDetail);
  } else {
    Message("Unable to install autostart for " + Title() + "!", kError);
  }
}

bool TKVHighLevel::InstallAutostartIn(bool machineWide) {
  // Declared outside the try so that the handlers can name it; it is still empty when
  // AutostartFolder itself throws.
  std::string folder;
  try {
    folder = AutostartFolder(machineWide);
    WriteDesktopEntry(folder, EntryFileName(), kProgramTitle,
                      {setup_.ProgramFile, kAutostartArgument}, "");
    return true;
  } catch (const EDesktopEntryError& error) {
    if (error.Step() == EDesktopEntryError::TStep::Folder) {
      Message("Install: Could not open/create reg key: " + folder, kInformation);
    } else {
      Message("Install: Could not add entry to reg key: " + folder, kInformation);
    }
  } catch (const std::exception&) {
    // No configuration folder to put the user's entry in.
    Message("Install: Could not open/create reg key: " + folder, kInformation);
  }
  return false;
}

void TKVHighLevel::UninstallAutostart() {
  // Both 0 (no entry) and -1 (failure) lead on to the user's folder.
  if (UninstallAutostartIn(true) > 0) {
    Message("Successfully uninstalled " + Title() + " globally", kDetail);
    return;
  }
  const int user = UninstallAutostartIn(false);
  if (user > 0) {
    Message("Successfully uninstalled " + Title() + " for this user", kDetail);
  } else if (user == 0) {
    Message("Could not uninstall " + Title() + ", since it was not installed.", kDetail);
  } else {
    Message("Unable to uninstall " + Title() + "!", kError);
  }
}

// Returns 1 when the entry was removed, 0 when there was none and -1 on failure; the last two have
// written a message by then.
int TKVHighLevel::UninstallAutostartIn(bool machineWide) {
  std::string folder;
  try {
    folder = AutostartFolder(machineWide);
  } catch (const std::exception&) {
    Message("Uninstall: Could not open/create reg key: " + folder, kInformation);
    return -1;
  }
  std::error_code error;
  const std::filesystem::path entry = std::filesystem::path(folder) / EntryFileName();
  // A folder that does not exist holds no entry.
  if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error)) {
    Message("Uninstall: Could not open/create reg key: " + folder, kInformation);
    return -1;
  }
  const bool present = std::filesystem::exists(entry, error);
  // A missing entry is no error to exists(), which just returns false; an error means that the
  // path could not be examined, for instance for lack of permission.
  if (error) {
    Message("Uninstall: Could not open/create reg key: " + folder, kInformation);
    return -1;
  }
  if (!present) {
    Message("Uninstall: nothing to uninstall -- is not installed!", kInformation);
    return 0;
  }
  // remove() also returns false, without an error, when the entry has vanished since the check
  // above; that counts as a failure too.
  if (!std::filesystem::remove(entry, error)) {
    Message("Uninstall: Could not remove entry to reg key: " + folder, kInformation);
    return -1;
  }
  return 1;
}

}  // namespace korvane
