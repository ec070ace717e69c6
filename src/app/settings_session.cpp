/*
 * Loads one run's settings from the settings key, a settings file or both, and saves them back to
 * the same places. Load records in sources_ which places were read successfully, and
 * SaveWhereLoaded turns those bits into the two flags of Save. Exceptions from the stores and
 * callbacks end here as error messages and a false result.
 */
#include "app/settings_session.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <utility>

#include "app/message_severity.h"
#include "app/settings_store.h"

namespace korvane {

TSettingsSession::TSettingsSession(TCallbacks callbacks, std::string file)
    : callbacks_(std::move(callbacks)), file_(std::move(file)) {}

bool TSettingsSession::Load(bool fromRegistry, bool fromFile,
                            std::optional<std::string> namedFile) {
  if (namedFile) {
    file_ = std::move(*namedFile);
    fromRegistry = false;
    fromFile = true;
  }
  // A repeated Load starts afresh, so sources_ describes the last one alone.
  sources_ = 0;
  bool defaultsTaken = false;
  bool ok = true;
  // The key comes before the file, so the file is applied second, and defaults taken for a missing
  // key are not taken again for the file.
  if (fromRegistry && !LoadFromRegistry(defaultsTaken)) ok = false;
  if (fromFile && !LoadFromFile(defaultsTaken)) ok = false;
  // Taken before the named file is marked below: a missing named file is saved to at exit, yet
  // Load still returns false for it.
  const bool loaded = sources_ != 0;
  if (namedFile && !loaded) {
    std::error_code error;
    const bool exists = std::filesystem::exists(file_, error) || error;
    sources_ |= exists ? kSettingsFileUnread : kSettingsFromFile;
  }
  return ok && loaded;
}

bool TSettingsSession::LoadFromRegistry(bool& defaultsTaken) {
  try {
    const std::unique_ptr<TSettingsStore> store = OpenRegistryStore(ReadKeyPath(), false);
    if (store->SectionExists(kCurrentSection)) {
      callbacks_.Apply(*store);
      // Set only after Apply has returned, so a store that raises halfway does not become a place
      // to save to.
      sources_ |= kSettingsFromRegistry;
      callbacks_.Message("Settings loaded successfully from " + store->Location() + ".",
                         kInformation);
    } else {
      callbacks_.TakeDefaults(*store);
      defaultsTaken = true;
    }
    return true;
  } catch (const std::exception& error) {
    callbacks_.Message(error.what(), kError);
    return false;
  }
}

bool TSettingsSession::LoadFromFile(bool defaultsTaken) {
  std::error_code missing;
  // An absent file, or a path that is a folder, is no error here; it just sets no source bit.
  if (!std::filesystem::is_regular_file(file_, missing)) return true;
  try {
    const std::unique_ptr<TSettingsStore> store = OpenFileStore(file_);
    if (!defaultsTaken && !store->SectionExists(kCurrentSection)) callbacks_.TakeDefaults(*store);
    callbacks_.Apply(*store);
    sources_ |= kSettingsFromFile;
    callbacks_.Message("Settings loaded successfully from " + file_ + ".", kInformation);
    return true;
  } catch (const std::exception& error) {
    callbacks_.Message(error.what(), kError);
    return false;
  }
}

// Bits 0 or 1 save to the key, 2 to the file, 3 to both; 4 saves nowhere and gives false.
bool TSettingsSession::SaveWhereLoaded() {
  return Save(sources_ == 0 || (sources_ & kSettingsFromRegistry) != 0,
              (sources_ & kSettingsFromFile) != 0);
}

bool TSettingsSession::Save(bool toRegistry, bool toFile) {
  bool saved = false;
  bool ok = true;
  // Each target catches its own failure, so a key that cannot be written does not keep the file
  // from being saved.
  auto save = [&](const std::function<std::unique_ptr<TSettingsStore>()>& open) {
    try {
      const std::unique_ptr<TSettingsStore> store = open();
      callbacks_.Write(*store);
      store->Flush();
      for (const std::string& refused : store->RefusedValues())
        callbacks_.Message(refused, kError);
      callbacks_.Message("Settings saved successfully to " + store->Location() + ".", kInformation);
      saved = true;
    } catch (const std::exception& error) {
      callbacks_.Message(error.what(), kError);
      ok = false;
    }
  };
  // Settings read from the older maker folder move to the current one here, since the write path
  // can differ from the read path.
  if (toRegistry) save([] { return OpenRegistryStore(WriteKeyPath(), true); });
  if (toFile) save([this] { return OpenFileStore(file_); });
  return saved && ok;
}

}  // namespace korvane
