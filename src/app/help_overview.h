#pragma once

#include <string>

namespace korvane {

class TMessageBoxes;
class TShell;

inline constexpr const char* kHelpShowError = "Error showing the following file:";

// The help manual's first page: "index.html" in the first help folder that has it
// (ProgramDataFolders), else where the program's own help folder would have it.
std::string HelpIndexFile(const std::string& programFolder);

// A file:// address of an absolute path: bytes other than letters, digits, "-._~" and "/"
// percent-encoded.
std::string FileUrl(const std::string& path);

// Opens the page in the browser as a file:// address; when that fails, asks the desktop to open
// the path; when that fails too, says so in an error box.
void ShowHelpOverview(TShell& shell, TMessageBoxes& boxes, const std::string& programFolder);

}  // namespace korvane
