#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace korvane {

// A desktop entry that could not be written; Step says which part failed.
class EDesktopEntryError : public std::runtime_error {
 public:
  enum class TStep { Folder, Entry };
  EDesktopEntryError(TStep step, const std::string& message)
      : std::runtime_error(message), step_(step) {}
  TStep Step() const { return step_; }

 private:
  TStep step_;
};

// The value of an Exec key for a program and its arguments, each quoted where it must be so
// that the desktop passes it on unchanged.
std::string DesktopExecLine(const std::vector<std::string>& arguments);

// Writes `folder`/`fileName` as a desktop entry that starts a program: Type=Application,
// Name, Exec of `execArguments` (program first) and, when given, Path = the working
// directory. The folder is created when missing and the file replaced as a whole. Raises
// EDesktopEntryError: Folder when the folder cannot be created, Entry when the file cannot be
// written; the message names the folder or file and the reason.
void WriteDesktopEntry(const std::string& folder, const std::string& fileName,
                       const std::string& name, const std::vector<std::string>& execArguments,
                       const std::string& workingDirectory);

}  // namespace korvane
