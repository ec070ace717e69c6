#pragma once

#include <string>

namespace korvane {

class TKVHighLevel;

inline constexpr const char* kSettingsExportedText = "Settings exported successfully.";
inline constexpr const char* kSettingsImportedText = "Settings imported successfully.";

// Writes all settings into the settings file `file`. Raises ESettingsError.
void ExportSettings(TKVHighLevel& controller, const std::string& file);

// Reads all settings from the settings file `file`, the main window's keys as well. The
// imported aliases replace the program's: the project's ports, entries and MIDI Thru routes
// are put on the imported aliases of the same names (made when the file lacks them), which are
// then bound to the ports of those names. Raises ESettingsError, also for a file that holds no
// settings; the project keeps its aliases then too.
void ImportSettings(TKVHighLevel& controller, const std::string& file);

}  // namespace korvane
