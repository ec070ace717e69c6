#pragma once

#include <string>
#include <string_view>

namespace korvane {

// Names the program in messages, captions, autostart entries and the settings path.
inline constexpr const char* kProgramTitle = "Velk's Korvane Pro";
// Owner text and base name of this program's virtual ports.
inline constexpr const char* kVirtualPortOwner = "Velk's Korvane";

// The texts of a full version "<major>.<minor>.<patch>.<build>": the version text is the part
// before the last "." with its own last "." removed ("2.5.1.300" gives "2.51"), the build text
// the part after it, the build number that text as a decimal number (0 when it is not one).
// Without a "." both texts are empty.
struct TVersionInfo {
  std::string VersionText;
  std::string BuildText;
  int BuildNumber = 0;
  bool operator==(const TVersionInfo&) const = default;
};
TVersionInfo ParseVersion(std::string_view fullVersion);

// The file name without folder and extension: everything before the last "."; a name whose
// only "." is its first character stays whole.
std::string FileBaseName(std::string_view path);

// Computed on first use and kept for the run. Main thread.
const std::string& ProgramFile();      // absolute, symbolic links resolved
const std::string& ProgramFolder();    // without a trailing separator
const std::string& ProgramBaseName();  // file name without folder and extension
const std::string& VersionText();      // "0.1.0.7" gives "0.10"; empty when unknown
const std::string& BuildText();        // "0.1.0.7" gives "7"
int BuildNumber();                     // BuildText as a number, else 0

}  // namespace korvane
