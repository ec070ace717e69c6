#pragma once

#include <functional>
#include <optional>
#include <string>

namespace korvane {

class TKVHighLevel;
class TMessageBoxes;
class TProjectEditing;
class TRecentFiles;

// The dialogs the project commands need from the window.
struct TProjectDialogs {
  // The project open and save dialogs (filters in file_dialogs.h); none when cancelled.
  std::function<std::optional<std::string>()> OpenProject;
  std::function<std::optional<std::string>()> SaveProject;
};

// The main window's project commands without the window: New, Open, Open Merge, recent files,
// Save, Save As and Close, with the save question before anything that would drop changes.
// Each returns whether it went through. Main thread; holds no lock across a box or a dialog.
class TProjectFiles {
 public:
  TProjectFiles(TKVHighLevel& controller, TProjectEditing& editing, TRecentFiles& recent,
                TMessageBoxes& boxes, TProjectDialogs dialogs);

  // The error window; errors of loading and saving go there.
  std::function<void(const std::string& text)> OnError;
  // The editor applies its pending changes before a save.
  std::function<void()> ApplyEditorChanges;
  // The user's choice not to be warned of a project without default ports after saving.
  bool DontShowDefaultPortWarning = false;

  // Before Open, Close and Exit: nothing to lose, or Yes and saved, or No (changes dropped).
  // Cancel, a cancelled Save As and a failed save stop the command.
  bool AskToSave();
  // "Are you sure you want to close the current project?" for an unchanged project with
  // presets, then the save question; then the project is emptied.
  bool Close();
  // The question for an unchanged project with presets, the close, and one new preset.
  bool NewProject();
  bool Open();
  bool Merge();
  bool OpenRecent(const std::string& file);
  // Replacing: the save question first, then the file becomes the project and goes into the
  // recent files. Merging: its presets are added, the project keeps its file name and is
  // modified. False when the load failed or the user stopped it.
  bool Load(const std::string& file, bool replace, bool openUsedPorts);
  // To the project's file while it exists and may be written, else Save As.
  bool Save();
  bool SaveAs();
  // False, and the project still modified, when the file or one of its presets could not be
  // written (the error window says which).
  bool SaveToFile(const std::string& file);

 private:
  // The save question, then the project emptied.
  bool CloseNow();

  TKVHighLevel& controller_;
  TProjectEditing& editing_;
  TRecentFiles& recent_;
  TMessageBoxes& boxes_;
  TProjectDialogs dialogs_;
};

// "You have made changes to Project "%s". Do you want to save it ?" with the file name without
// folder, or "You have changed this project. Do you want to save it to a file?".
std::string SaveQuestionText(const std::string& projectFile);

inline constexpr const char* kCloseProjectQuestion =
    "Are you sure you want to close the current project?";
inline constexpr const char* kNewProjectQuestion =
    "This will close the current project and create a new empty one.\r\nDo you want to "
    "continue?";
inline constexpr const char* kDefaultPortWarning =
    "Warning: no default MIDI ports set!\r\nPlease set the project's default MIDI IN and OUT "
    "ports in the project properties, so that its translators know where to send and receive.";
inline constexpr const char* kDefaultPortWarningCheck = "Do not display this message again";

}  // namespace korvane
