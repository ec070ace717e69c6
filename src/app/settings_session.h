#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace korvane {

class TSettingsStore;

// Bits of Sources(): where the settings were loaded from, and so where they are saved back
// to. A settings file named on the command line that does not exist yet counts as loaded
// from, so that it is made at exit. One that exists but could not be loaded is marked unread:
// the settings then go nowhere, since the settings key was not read (saving would replace
// what it holds) and the file may not even be a settings file.
enum TSettingsSource : uint8_t {
  kSettingsFromRegistry = 1,
  kSettingsFromFile = 2,
  kSettingsFileUnread = 4,
};

// Where one run's settings come from and go back to: the settings key and a settings file.
// What the settings hold is its owner's business, reached through the callbacks. Main thread.
class TSettingsSession {
 public:
  struct TCallbacks {
    // Applies what a store holds; may raise (ESettingsError and the like).
    std::function<void(const TSettingsStore& reader)> Apply;
    // A first run: the owners of the settings take their defaults.
    std::function<void(const TSettingsStore& reader)> TakeDefaults;
    std::function<void(TSettingsStore& writer)> Write;
    std::function<void(const std::string& text, int severity)> Message;
  };

  TSettingsSession(TCallbacks callbacks, std::string file);

  // A named file is loaded alone, instead of the key and the file. True when the settings
  // were read without an error.
  bool Load(bool fromRegistry, bool fromFile, std::optional<std::string> namedFile);
  bool Save(bool toRegistry, bool toFile);
  // At exit: back to where the settings came from (the settings key when from nowhere).
  bool SaveWhereLoaded();

  const std::string& File() const { return file_; }
  void SetFile(std::string file) { file_ = std::move(file); }
  uint8_t Sources() const { return sources_; }

 private:
  bool LoadFromRegistry(bool& defaultsTaken);
  bool LoadFromFile(bool defaultsTaken);

  TCallbacks callbacks_;
  std::string file_;
  uint8_t sources_ = 0;
};

}  // namespace korvane
