#pragma once

#include <string>
#include <vector>

namespace korvane {

// The sample projects the program brings, copied once per build into the user's preset
// folder as its "Presets" subfolder.

// The folder name below the documents folder when the settings name none.
inline constexpr const char* kPresetFolderName = "Velk's Korvane";
inline constexpr const char* kSamplePresetsFolder = "Presets";

// `configured` (the setting "PresetFolder") unless it is empty, else "Velk's Korvane" in the
// documents folder.
std::string PresetFolder(const std::string& configured, const std::string& documentsFolder);

// Where the sample projects may lie: the program's "examples" folder (ProgramDataFolders).
std::vector<std::string> SamplePresetSources(const std::string& programFolder);

struct TPresetInstall {
  enum TOutcome { kUpToDate, kInstalled, kFailed };
  TOutcome Outcome = kUpToDate;
  // Installed: the new "Presets" folder.
  std::string Folder;
  // Failed: the message to report, empty when the failure is not reported again.
  std::string Error;
};

// Nothing to do when `installedBuild` is at least `currentBuild` and the preset folder has its
// "Presets". Otherwise the first existing source is copied there (the preset folder made when
// missing, files already there kept); `installedBuild` becomes the current build, or -1 when
// there is no source or the copy failed. A failure is reported unless `installedBuild` already
// was -1.
TPresetInstall InstallSamplePresets(const std::string& presetFolder,
                                    const std::vector<std::string>& sources, int& installedBuild,
                                    int currentBuild);

// "Presets have been installed in \r\n" and the folder.
std::string PresetsInstalledText(const std::string& folder);

}  // namespace korvane
