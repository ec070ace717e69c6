#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/section_store.h"

namespace korvane {

// A settings key or file that could not be opened, read or written; the text is the
// system's reason.
class ESettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What Location() gives for the settings key; a settings file gives its path.
inline constexpr std::string_view kRegistryLocation = "<registry>";
// The section of the program's own values; a settings file without it is none.
inline constexpr std::string_view kCurrentSection = "Current";

// The program's settings, by section and key: the per-user settings key, or a settings file.
// Main thread only.
class TSettingsStore : public TSectionStore {
 public:
  virtual bool SectionExists(std::string_view section) const = 0;
  virtual std::vector<std::string> Sections() const = 0;
  // Removes the section with all its values.
  virtual void EraseSection(std::string_view section) = 0;
  // Writes what changed to disk; raises ESettingsError.
  virtual void Flush() = 0;
  // The place it reads and writes, for messages: kRegistryLocation for the settings key, else
  // the file's path.
  virtual std::string Location() const = 0;
  // One message for each value written empty since the store was opened, because an INI line
  // cannot hold it (a line break): everything else is still stored.
  virtual std::vector<std::string> RefusedValues() const = 0;
};

// Typed access. Booleans are stored as "1" and "0" and read as integers (any value other than
// 0 is true); a missing value or text that is not a decimal number gives the default.
std::string ReadString(const TSectionStore& store, std::string_view section, std::string_view key,
                       std::string_view fallback);
int ReadInteger(const TSectionStore& store, std::string_view section, std::string_view key,
                int fallback);
bool ReadBool(const TSectionStore& store, std::string_view section, std::string_view key,
              bool fallback);
void WriteInteger(TSectionStore& store, std::string_view section, std::string_view key, int value);
void WriteBool(TSectionStore& store, std::string_view section, std::string_view key, bool value);

// The program key's path below the user's settings root, "Velk Software/Velk's Korvane Pro/"
// + the program's base name. The read path is the write path unless only the older maker
// folder "Velkrs" holds the key; ReadKeyPath chooses once per run, ChooseReadKeyPath every
// time it is called.
std::string WriteKeyPath();
std::string ReadKeyPath();
std::string ChooseReadKeyPath();

// The file that holds the settings key at `path`: "<user configuration folder>/<path>.ini".
// Raises ESettingsError when there is no configuration folder.
std::string RegistryFileName(std::string_view path);
bool RegistryKeyExists(std::string_view path);

// The settings key at `path` (an INI file per key in the user's configuration folder, each
// subkey a section); a key that does not exist yet reads as empty. Opened for reading only
// unless `forWriting`: then writing raises ESettingsError and Flush writes nothing. Changes
// reach the file at Flush, replayed on the file as it is then, so that stores open on the same
// key at the same time keep each other's values. Raises ESettingsError.
std::unique_ptr<TSettingsStore> OpenRegistryStore(std::string_view path, bool forWriting);
// A settings file; an absent file reads as empty. Raises ESettingsError when it exists but
// cannot be read.
std::unique_ptr<TSettingsStore> OpenFileStore(const std::string& fileName);

}  // namespace korvane
