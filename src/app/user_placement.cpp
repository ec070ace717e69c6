#include "app/user_placement.h"

#include <exception>
#include <memory>

#include "app/settings_store.h"

namespace korvane {

void RestoreUserPlacement(TPlacementWindow& window, std::string_view section, unsigned flags) {
  try {
    const std::unique_ptr<TSettingsStore> store = OpenRegistryStore(ReadKeyPath(), false);
    RestoreWindowPlacement(window, *store, section, flags);
  } catch (const std::exception&) {
    // No settings key to read: the window keeps its own placement.
  }
}

void SaveUserPlacement(const TPlacementWindow& window, std::string_view section, unsigned flags) {
  try {
    const std::unique_ptr<TSettingsStore> store = OpenRegistryStore(WriteKeyPath(), true);
    SaveWindowPlacement(window, *store, section, flags);
    store->Flush();
  } catch (const std::exception&) {
    // Not worth an error: the next run places the window anew.
  }
}

}  // namespace korvane
