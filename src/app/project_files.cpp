/*
 * Carries out the project commands by combining the save question, the file dialogs, the
 * controller's loading and the project's own saving. Replacing or emptying the project passes
 * through AskToSave first, and a false result ends the command before anything is dropped. Changes
 * to the project made by the commands themselves run under TSuppressed, and the modified state is
 * then set explicitly to what the user should see. Open, Merge and OpenRecent meet in Load, while
 * Save and SaveAs meet in SaveToFile.
 */
#include "app/project_files.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "app/kv_high_level.h"
#include "app/message_boxes.h"
#include "app/project_editing.h"
#include "app/recent_files.h"
#include "engine/preset_handler.h"
#include "engine/trans_engine.h"

namespace korvane {

namespace {

// A file marked read-only (no write permission for anyone) counts as such also for a user who
// could write it anyway; opening to append changes nothing and tells what the mount says.
bool WritableFile(const std::string& file) {
  namespace fs = std::filesystem;
  // With an error code the query does not throw; a missing file ends up as not writable, which
  // sends Save to the dialog.
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (error || !fs::is_regular_file(status)) return false;
  constexpr fs::perms kWrite =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if ((status.permissions() & kWrite) == fs::perms::none) return false;
  // This has to follow the check for a regular file, because opening to append would create a
  // missing one.
  return std::ofstream(file, std::ios::app).is_open();
}

}  // namespace

std::string SaveQuestionText(const std::string& projectFile) {
  if (projectFile.empty())
    return "You have changed this project. Do you want to save it to a file?";
  return "You have made changes to Project \"" +
         std::filesystem::path(projectFile).filename().string() + "\". Do you want to save it ?";
}

TProjectFiles::TProjectFiles(TKVHighLevel& controller, TProjectEditing& editing,
                             TRecentFiles& recent, TMessageBoxes& boxes, TProjectDialogs dialogs)
    : controller_(controller),
      editing_(editing),
      recent_(recent),
      boxes_(boxes),
      dialogs_(std::move(dialogs)) {}

bool TProjectFiles::AskToSave() {
  if (!editing_.ShownModified()) return true;
  const TBoxButton answer =
      boxes_.DelayedMessageBox(SaveQuestionText(editing_.Project().FileName),
                               TBoxType::Confirmation, kButtonYes | kButtonNo | kButtonCancel, 0);
  // Cancel matches neither this test nor the one for Yes below, so it returns false and stops the
  // command.
  if (answer == kButtonNo) {
    editing_.Modified().Clear();
    return true;
  }
  // A save that failed leaves the changes where they are: the command must not drop them.
  return answer == kButtonYes && Save();
}

bool TProjectFiles::Close() {
  const TPresetHandler& project = editing_.Project();
  // A modified project skips this question, because the save question in CloseNow already gives
  // the user a way to stop.
  if (!editing_.ShownModified() && project.Count() > 0 &&
      boxes_.DelayedMessageBox(kCloseProjectQuestion, TBoxType::Confirmation,
                               kButtonYes | kButtonNo, 1000) != kButtonYes) {
    return false;
  }
  return CloseNow();
}

bool TProjectFiles::CloseNow() {
  if (!AskToSave()) return false;
  {
    // The emptying is no user edit. The current position is reset after it, since it would
    // otherwise name a preset that is gone.
    TModifiedState::TSuppressed closing(editing_.Modified());
    editing_.Project().Clear();
  }
  editing_.ForgetCurrentPreset();
  editing_.Modified().Clear();
  return true;
}

bool TProjectFiles::NewProject() {
  if (!editing_.ShownModified() && editing_.Project().Count() > 0 &&
      boxes_.DelayedMessageBox(kNewProjectQuestion, TBoxType::Confirmation, kButtonYes | kButtonNo,
                               0) != kButtonYes) {
    return false;
  }
  if (!CloseNow()) return false;
  {
    TModifiedState::TSuppressed creating(editing_.Modified());
    // NewPreset marks the project modified like a user's command, so the state is cleared
    // afterwards and the new project starts unmodified.
    editing_.SelectPresets({editing_.NewPreset()});
  }
  editing_.Modified().Clear();
  return true;
}

bool TProjectFiles::Open() {
  if (!AskToSave() || !dialogs_.OpenProject) return false;
  const std::optional<std::string> file = dialogs_.OpenProject();
  return file && Load(*file, true, true);
}

bool TProjectFiles::Merge() {
  if (!dialogs_.OpenProject) return false;
  const std::optional<std::string> file = dialogs_.OpenProject();
  return file && Load(*file, false, false);
}

bool TProjectFiles::OpenRecent(const std::string& file) {
  return Load(file, true, true);
}

bool TProjectFiles::Load(const std::string& file, bool replace, bool openUsedPorts) {
  // Open has already asked before its dialog, but OpenRecent relies on this check. A merge drops
  // nothing and skips it.
  if (replace && !AskToSave()) return false;
  TPresetHandler& project = editing_.Project();
  const int presetsBefore = project.Count();
  const std::string previousFile = controller_.ProjectFile();
  bool loaded = false;
  {
    TModifiedState::TSuppressed loading(editing_.Modified());
    // LoadProject takes no path, so the controller's project file has to be set before the call.
    controller_.SetProjectFile(file);
    try {
      loaded = controller_.LoadProject(!replace, replace);
      // If opening the ports throws, loaded is already true: the error is reported, yet the load
      // still counts as done.
      if (loaded && openUsedPorts) controller_.OpenUsedPorts(true);
    } catch (const std::exception& error) {
      if (OnError) OnError(error.what());
    }
    // Placed after the catch, so a merge that threw also gets the project's own file name back.
    if (!replace) controller_.SetProjectFile(previousFile);
  }
  if (replace) {
    // Done after a failed load too, because the old position may no longer fit the presets.
    editing_.ForgetCurrentPreset();
    if (loaded) recent_.Add(file);
    // The count decides, not the result: going from 3 presets to 5 marks the project even if the
    // load then failed.
    editing_.Modified().Clear();
  } else if (project.Count() != presetsBefore) {
    // The merged presets are in no file yet.
    editing_.Modified().Mark();
  }
  return loaded;
}

bool TProjectFiles::Save() {
  const std::string& file = editing_.Project().FileName;
  if (!file.empty() && WritableFile(file)) return SaveToFile(file);
  return SaveAs();
}

bool TProjectFiles::SaveAs() {
  if (!dialogs_.SaveProject) return false;
  const std::optional<std::string> file = dialogs_.SaveProject();
  return file && SaveToFile(*file);
}

bool TProjectFiles::SaveToFile(const std::string& file) {
  // Pending edits must reach the project before it is written, or the file would lack them.
  if (ApplyEditorChanges) ApplyEditorChanges();
  TPresetHandler& project = editing_.Project();
  std::vector<std::string> problems;
  try {
    // Problems are only collected during the write and reported once it has ended.
    project.SaveToFile(file, [&problems](const std::string& text) { problems.push_back(text); });
  } catch (const std::exception& error) {
    if (OnError) OnError(error.what());
    return false;
  }
  if (OnError) {
    for (const std::string& problem : problems)
      OnError(problem);
  }
  // This follows the write because the recent list ignores a file that does not exist yet.
  recent_.Add(file);
  // A preset the file could not take is still only here: the changes stay, and a command that
  // asked to save first stops.
  if (!problems.empty()) return false;
  editing_.Modified().Clear();
  // By now the save is complete, so the warning does not affect the result.
  if (!DontShowDefaultPortWarning && !project.HasDefaultPorts()) {
    boxes_.CheckBoxMessageBox(kDefaultPortWarning, TBoxType::Warning, kButtonOk,
                              DontShowDefaultPortWarning, kDefaultPortWarningCheck);
  }
  return true;
}

}  // namespace korvane
