/*
 * Binds each four-character tag that opens an action's text to a factory for the class that reads
 * it.
 */
#include "actions/action_registration.h"

#include <mutex>

#include "actions/enable_action.h"
#include "actions/execute_file_action.h"
#include "actions/key_action.h"
#include "actions/message_action.h"
#include "actions/mouse_action.h"
#include "actions/preset_change_action.h"
#include "engine/action_registry.h"

namespace korvane {

void RegisterAllActions() {
  // One flag serves all callers: a concurrent call waits until the first has filled the registry.
  // If registering throws, the flag stays unset and the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEngineActions();
    RegisterAction("KAM1", MakeAction<TTransKeyAction>);
    RegisterAction("KAM2", MakeAction<TTransKeyAction>);
    RegisterAction("KSQ1", MakeAction<TTransKeyAction>);
    // The trailing blank belongs to the tag.
    RegisterAction("Key ", MakeAction<TTransKeyAction>);
    RegisterAction("EnDi", MakeAction<TTransEnableAction>);
    RegisterAction("Pres", MakeAction<TTransPresetChangeAction>);
    RegisterAction("ExF1", MakeAction<TTransExecuteFileAction>);
    RegisterAction("Mse1", MakeAction<TTransMouseAction>);
    RegisterAction("SMsg", MakeAction<TTransMessageAction>);
  });
}

}  // namespace korvane
