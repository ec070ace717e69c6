#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class TPresetHandler;

// The open and save dialogs of the main window, as data the window's dialogs are made from.
struct TFileDialogSpec {
  std::string_view Title;
  // "Description|pattern|Description|pattern…"; FileFilters splits it.
  std::string_view Filter;
  // Added to a name typed without one; empty: none.
  std::string_view DefaultExtension;
  bool Save = false;
  // Open: only existing files; save: the folder must exist.
  bool MustExist = false;
  bool AskOverwrite = false;
};

inline constexpr TFileDialogSpec kOpenProjectDialog{
    "Open Project",
    "Korvane Projects (*.kvpj)|*.kvpj|Korvane 1.3 Presets (*.ini)|*.ini|All files (*.*)|*.*",
    "",
    false,
    true,
    false};
inline constexpr TFileDialogSpec kSaveProjectDialog{
    "Save Project", "Korvane Projects (*.kvpj)|*.kvpj|All files (*.*)|*.*", "", true, false, true};
inline constexpr TFileDialogSpec kTextExportDialog{"Select Save Filename",
                                                   "Text Files (*.txt)|*.txt|All FIles (*.*)|*.*",
                                                   "txt",
                                                   true,
                                                   true,
                                                   true};
inline constexpr TFileDialogSpec kExportSettingsDialog{
    "Export Settings",
    "Korvane Settings (*.kvps)|*.kvps|All files (*.*)|*.*",
    "",
    true,
    false,
    true};
inline constexpr TFileDialogSpec kImportSettingsDialog{
    "Import Settings",
    "Korvane Settings (*.kvps)|*.kvps|All files (*.*)|*.*",
    "",
    false,
    true,
    false};

struct TFileFilter {
  std::string Description;
  std::string Patterns;
  bool operator==(const TFileFilter&) const = default;
};
// The filter's pairs in order; a description without its patterns is left out.
std::vector<TFileFilter> FileFilters(std::string_view filter);

// Where a dialog opens and which name it proposes.
struct TDialogProposal {
  std::string Folder;
  std::string Name;
  bool operator==(const TDialogProposal&) const = default;
};

inline constexpr std::string_view kNewProjectFileName = "KorvaneProject.kvpj";
inline constexpr std::string_view kDefaultSettingsFileName = "TranslatorSettings.kvps";

// The project dialogs propose the project's file; without one, the folder of the file last
// chosen in that dialog (the open dialog with "KorvaneProject.kvpj"); the first time, the
// preset folder, made with its parents when missing.
TDialogProposal ProposeProjectFile(const TFileDialogSpec& dialog, const std::string& projectFile,
                                   const std::string& lastChosen, const std::string& presetFolder);

// The settings dialogs propose SettingsFilename, else the file last chosen there, else
// "TranslatorSettings.kvps".
std::string ProposeSettingsFile(const std::string& settingsFilename, const std::string& lastChosen);

// The text exports propose the preset's display name without the characters a file name may
// not hold, or the project's file name without folder and extension, plus ".txt"; they open
// in the project file's folder when it has one.
std::string PresetTextFileName(const TPresetHandler& project, int position);
std::string ProjectTextFileName(const TPresetHandler& project);
std::string TextExportFolder(const TPresetHandler& project);

}  // namespace korvane
