#pragma once

#include <string>

namespace korvane {

// Names the program in messages, captions, autostart entries and the settings path.
inline constexpr const char* kProgramTitle = "Velk's Korvane Pro";
// Owner text and base name of this program's virtual ports.
inline constexpr const char* kVirtualPortOwner = "Velk's Korvane";

// Computed on first use and kept for the run. Main thread.
const std::string& ProgramFile();      // absolute, symbolic links resolved
const std::string& ProgramFolder();    // without a trailing separator
const std::string& ProgramBaseName();  // file name without folder and extension
const std::string& VersionText();      // "0.1.0.7" gives "0.10"; empty when unknown
const std::string& BuildText();        // "0.1.0.7" gives "7"
int BuildNumber();                     // BuildText as a number, else 0

}  // namespace korvane
