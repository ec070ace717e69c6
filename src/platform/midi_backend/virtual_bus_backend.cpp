/*
 * Picks the bus by the system's own BackendName, not by the user's choice, so a loopback that
 * replaced a failed JACK gets the in-process bus; a name without a row throws.
 */
#include "platform/midi_backend/virtual_bus_backend.h"

#include "platform/midi_backend/midi_backend.h"
#include "platform/midi_system.h"

namespace korvane {

std::unique_ptr<TVirtualBus> CreateVirtualBus(TMidiSystem& system,
                                              const std::string& portListFile) {
  for (const TMidiBackend& backend : MidiBackends()) {
    if (backend.Name == system.BackendName()) return backend.MakeVirtualBus(system, portListFile);
  }
  throw EMidiSystemError(
      TMidiSystemErrorCode::Failed,
      "No virtual bus for the back end \"" + std::string(system.BackendName()) + "\".");
}

}  // namespace korvane
