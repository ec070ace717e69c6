/*
 * Moves all settings between the controller and a settings file. An import also repairs the
 * project's links to the aliases it replaces, whether it succeeds or fails.
 */
#include "app/settings_transfer.h"

#include <memory>
#include <vector>

#include "app/kv_high_level.h"
#include "app/settings_store.h"
#include "engine/alias_rebinding.h"
#include "engine/trans_engine.h"

namespace korvane {

void ExportSettings(TKVHighLevel& controller, const std::string& file) {
  std::unique_ptr<TSettingsStore> store = OpenFileStore(file);
  controller.WriteSettings(*store);
  store->Flush();
}

void ImportSettings(TKVHighLevel& controller, const std::string& file) {
  std::unique_ptr<TSettingsStore> store = OpenFileStore(file);
  // Collected before ApplySettings changes the settings.
  const std::vector<TRouteEnds> routes = ValidRouteEnds();
  // The engine is asked for at each call, and without one there is no project to rebind.
  auto rebind = [&controller, &routes] {
    if (TTransEngine* engine = controller.Engine()) RebindAliases(engine->Project(), routes);
  };
  try {
    controller.ApplySettings(*store);
  } catch (...) {
    // Whatever was applied before the failure must not leave the project on dead aliases.
    rebind();
    throw;
  }
  rebind();
  controller.AssignAliasesByName(false);
}

}  // namespace korvane
