#include "actions/action_registration.h"

#include <mutex>

#include "actions/enable_action.h"
#include "actions/preset_change_action.h"
#include "engine/action_registry.h"

namespace korvane {

void RegisterAllActions() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEngineActions();
    RegisterAction("EnDi", MakeAction<TTransEnableAction>);
    RegisterAction("Pres", MakeAction<TTransPresetChangeAction>);
  });
}

}  // namespace korvane
