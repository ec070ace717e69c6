/*
 * Derives the program's file names and version texts from the running executable's path and the
 * build's version constants. Results are kept in function-local statics, so the work is done on
 * the first call and the returned references stay valid until static objects are destroyed at
 * exit. The folder and base name fetch the path through ProgramFile, so it does not matter which
 * of the getters is called first.
 */
#include "app/program_identity.h"

#include <filesystem>

#include "app/version.h"
#include "base/text_helpers.h"
#include "platform/program_path.h"

namespace korvane {

TVersionInfo ParseVersion(std::string_view fullVersion) {
  const size_t last = fullVersion.rfind('.');
  if (last == std::string_view::npos) return {};
  TVersionInfo info;
  info.VersionText = fullVersion.substr(0, last);
  const size_t inner = info.VersionText.rfind('.');
  if (inner != std::string::npos) info.VersionText.erase(inner, 1);
  info.BuildText = fullVersion.substr(last + 1);
  info.BuildNumber = ParseDecimal<int>(info.BuildText).value_or(0);
  return info;
}

std::string FileBaseName(std::string_view path) {
  // The standard stem keeps a leading "." and drops the last extension.
  return std::filesystem::path(path).stem().string();
}

const std::string& ProgramFile() {
  static const std::string file = RunningProgramPath();
  return file;
}

const std::string& ProgramFolder() {
  static const std::string folder = std::filesystem::path(ProgramFile()).parent_path().string();
  return folder;
}

const std::string& ProgramBaseName() {
  static const std::string name = FileBaseName(ProgramFile());
  return name;
}

namespace {

const TVersionInfo& ProgramVersion() {
  static const TVersionInfo info =
      ParseVersion(std::string(KORVANE_VERSION) + "." + KORVANE_BUILD_NUMBER);
  return info;
}

}  // namespace

const std::string& VersionText() {
  return ProgramVersion().VersionText;
}

const std::string& BuildText() {
  return ProgramVersion().BuildText;
}

int BuildNumber() {
  return ProgramVersion().BuildNumber;
}

}  // namespace korvane
