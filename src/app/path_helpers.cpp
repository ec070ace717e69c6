/*
 * Resolves paths that may come from Windows and wraps common folder and file name chores.
 * AbsoluteToFolder decides which paths count as absolute, and the directory functions turn file
 * system errors into false.
 */
#include "app/path_helpers.h"

#include <filesystem>
#include <system_error>

#include "app/program_identity.h"
#include "base/text_helpers.h"

namespace korvane {

std::string AbsoluteToFolder(std::string_view path, std::string_view folder) {
  // Network paths have to be recognised before the test for a single leading backslash below,
  // which they would pass as well. For a drive only the colon is looked at, so "C:data" also stays
  // unchanged.
  const bool unchanged =
      path.starts_with('/') || path.starts_with("\\\\") || (path.size() >= 2 && path[1] == ':');
  if (unchanged) return std::string(path);
  // "\data\x.kvpj", written on Windows, starts at the root of the program's drive: here "/".
  if (path.starts_with('\\')) return JoinPath("/", path.substr(1));
  return JoinPath(folder, path);
}

std::string AbsoluteToProgram(std::string_view path) {
  return AbsoluteToFolder(path, ProgramFolder());
}

std::string WithTrailingSeparator(std::string_view path) {
  std::string out(path);
  if (!out.empty() && !out.ends_with('/')) out += '/';
  return out;
}

std::string WithoutTrailingSeparator(std::string_view path) {
  // "a//" becomes "a/", and "/" becomes empty.
  if (path.ends_with('/')) path.remove_suffix(1);
  return std::string(path);
}

bool DirectoryExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

bool ForceDirectories(const std::string& path) {
  std::error_code error;
  // The error is not looked at; the check afterwards decides, so an existing folder is a success
  // and a plain file of that name is not.
  std::filesystem::create_directories(path, error);
  return DirectoryExists(path);
}

std::string SafeFileName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    // Characters are dropped, not replaced: "a/b:c" becomes "abc", and a name made only of them
    // becomes empty.
    if (std::string_view("/\\*:?\"<>|").find(c) == std::string_view::npos) out += c;
  }
  return out;
}

}  // namespace korvane
