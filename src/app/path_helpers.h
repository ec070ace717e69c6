#pragma once

#include <string>
#include <string_view>

namespace korvane {

// A path relative to `folder`: absolute paths ("/…"), network paths ("//…", "\\…") and paths
// with a drive ("X:…", written on Windows) stay as they are; one from the root of a Windows
// drive ("\data\x.kvpj") starts at "/"; any other gets the folder and "/" in front. "\"
// between folders is read as "/".
std::string AbsoluteToFolder(std::string_view path, std::string_view folder);
// The same relative to ProgramFolder.
std::string AbsoluteToProgram(std::string_view path);

// "/" added unless the path is empty or ends with one.
std::string WithTrailingSeparator(std::string_view path);
// One trailing "/" removed.
std::string WithoutTrailingSeparator(std::string_view path);

bool DirectoryExists(const std::string& path);
// Creates the folder and all missing parents; true when it exists afterwards.
bool ForceDirectories(const std::string& path);

// The name without the characters a file name may not hold on any system the program's
// files travel to: / \ * : ? " < > |
std::string SafeFileName(std::string_view name);

}  // namespace korvane
