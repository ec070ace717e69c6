/*
 * Lists candidate folders without checking that they exist. For "/opt/app/bin" and "help" these
 * are "/opt/app/bin/help", "/opt/app/help" and "/opt/app/share/korvane/help".
 */
#include "app/program_data.h"

#include <filesystem>

namespace korvane {

std::vector<std::string> ProgramDataFolders(const std::string& programFolder,
                                            const std::string& name) {
  const std::filesystem::path folder(programFolder);
  return {(folder / name).string(), (folder.parent_path() / name).string(),
          (folder.parent_path() / "share" / "korvane" / name).string()};
}

}  // namespace korvane
