/*
 * Prepares what the file dialogs and text exports start with: the filter pairs, the folder and the
 * proposed name. Proposals fall back step by step, from the current file to the one last chosen
 * and then to a default.
 */
#include "app/file_dialogs.h"

#include <filesystem>

#include "app/path_helpers.h"
#include "app/program_identity.h"
#include "engine/preset_handler.h"
#include "engine/trans_list.h"

namespace korvane {

namespace {

std::string FolderOf(const std::string& file) {
  return std::filesystem::path(file).parent_path().string();
}

}  // namespace

std::vector<TFileFilter> FileFilters(std::string_view filter) {
  std::vector<std::string_view> parts;
  while (!filter.empty()) {
    const size_t bar = filter.find('|');
    // Without a further bar, substr gets npos as its length and takes the whole rest as the last
    // part.
    parts.push_back(filter.substr(0, bar));
    if (bar == std::string_view::npos) break;
    filter.remove_prefix(bar + 1);
  }
  std::vector<TFileFilter> filters;
  // Parts are taken in twos: "A|*.a|B" gives three parts but one filter, as i = 2 fails the test.
  for (size_t i = 0; i + 1 < parts.size(); i += 2)
    filters.push_back({std::string(parts[i]), std::string(parts[i + 1])});
  return filters;
}

TDialogProposal ProposeProjectFile(const TFileDialogSpec& dialog, const std::string& projectFile,
                                   const std::string& lastChosen, const std::string& presetFolder) {
  if (!projectFile.empty()) {
    const std::filesystem::path path(projectFile);
    return {path.parent_path().string(), path.filename().string()};
  }
  // Used only when no project file is set; a save dialog then starts with an empty name.
  const std::string name = dialog.Save ? std::string() : std::string(kNewProjectFileName);
  if (!lastChosen.empty()) return {FolderOf(lastChosen), name};
  // Reached only when neither a project file nor an earlier choice gives a folder, so the other
  // cases create nothing on disk.
  if (!presetFolder.empty()) ForceDirectories(presetFolder);
  return {presetFolder, name};
}

std::string ProposeSettingsFile(const std::string& settingsFilename,
                                const std::string& lastChosen) {
  if (!settingsFilename.empty()) return settingsFilename;
  if (!lastChosen.empty()) return lastChosen;
  return std::string(kDefaultSettingsFileName);
}

std::string PresetTextFileName(const TPresetHandler& project, int position) {
  const TTransList* preset = project.Get(position);
  // A position without a preset gives an empty name, not a bare ".txt".
  return preset != nullptr ? SafeFileName(preset->DisplayName()) + ".txt" : std::string();
}

std::string ProjectTextFileName(const TPresetHandler& project) {
  return FileBaseName(std::filesystem::path(project.FileName).filename().string()) + ".txt";
}

std::string TextExportFolder(const TPresetHandler& project) {
  return project.FileName.empty() ? std::string() : FolderOf(project.FileName);
}

}  // namespace korvane
