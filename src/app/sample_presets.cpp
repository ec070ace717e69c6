/*
 * Copies the program's sample projects into the user's preset folder and records, in an integer
 * the caller keeps, for which build that was done. The candidate source folders are tried in order
 * and the first that exists is copied. A failed copy is reported through the returned outcome, and
 * the stored build decides whether the next call copies again and whether it repeats its error
 * text.
 */
#include "app/sample_presets.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/path_helpers.h"
#include "app/program_data.h"
#include "app/program_identity.h"
#include "base/text_helpers.h"

namespace korvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kInstallError = "Error: cannot install presets. Please reintall ";

}  // namespace

std::string PresetFolder(const std::string& configured, const std::string& documentsFolder) {
  return configured.empty() ? JoinPath(documentsFolder, kPresetFolderName) : configured;
}

std::vector<std::string> SamplePresetSources(const std::string& programFolder) {
  return ProgramDataFolders(programFolder, "examples");
}

// With `currentBuild` 13, an `installedBuild` of 12 leads to a copy and becomes 13. At 13 the copy
// is repeated only when the subfolder is gone.
TPresetInstall InstallSamplePresets(const std::string& presetFolder,
                                    const std::vector<std::string>& sources, int& installedBuild,
                                    int currentBuild) {
  const fs::path target = fs::path(presetFolder) / kSamplePresetsFolder;
  if (installedBuild >= currentBuild && DirectoryExists(target.string())) return {};
  // Must be taken before failed() sets `installedBuild` to -1, or the first failure would already
  // count as reported.
  const bool reported = installedBuild == -1;
  auto failed = [&](const std::string& reason) {
    installedBuild = -1;
    return TPresetInstall{TPresetInstall::kFailed,
                          {},
                          reported ? std::string() : std::string(kInstallError) + reason};
  };
  std::string source;
  for (const std::string& candidate : sources) {
    if (DirectoryExists(candidate)) {
      source = candidate;
      break;
    }
  }
  if (source.empty()) return failed(kProgramTitle);
  std::error_code error;
  // fs::copy makes the target folder itself but not its missing parents, so the whole path is made
  // first.
  fs::create_directories(target, error);
  if (!error)
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::skip_existing, error);
  if (error) return failed(error.message());
  installedBuild = currentBuild;
  return {TPresetInstall::kInstalled, target.string(), {}};
}

std::string PresetsInstalledText(const std::string& folder) {
  return "Presets have been installed in \r\n" + folder;
}

}  // namespace korvane
