/*
 * Hands two menu commands on to the controller and its ports.
 */
#include "app/midi_commands.h"

#include "app/kv_high_level.h"
#include "app/message_boxes.h"
#include "midi/midi_manager.h"

namespace korvane {

void OpenUsedDevices(TKVHighLevel& controller, TMessageBoxes& boxes) {
  // Binding comes first, because ports are opened by the device an alias is bound to.
  controller.AssignAliasesByName(false);
  if (!controller.OpenUsedPorts(false)) InfoBox(boxes, kNoPortsChangedText);
}

void RescanMidiDevices(TKVHighLevel& controller) {
  controller.Ports().Rescan(true, true);
}

}  // namespace korvane
