#include "platform/midi_backend/virtual_bus_backend.h"

#include "platform/alsa/alsa_midi_system.h"
#include "platform/alsa/alsa_virtual_bus.h"
#include "platform/jack/jack_midi_system.h"
#include "platform/jack/jack_virtual_bus.h"
#include "platform/loopback/in_process_virtual_bus.h"
#include "platform/virtual_bus_port_list.h"

namespace korvane {

std::unique_ptr<TVirtualBus> CreateVirtualBus(TMidiSystem& system,
                                              const std::string& portListFile) {
  if (const auto* jack = dynamic_cast<const TJackMidiSystem*>(&system))
    return std::make_unique<TJackVirtualBus>(jack->Client(), portListFile);
  if (const auto* alsa = dynamic_cast<const TAlsaMidiSystem*>(&system))
    return std::make_unique<TAlsaVirtualBus>(alsa->ClientName(), portListFile);
  if (portListFile.empty()) return std::make_unique<TInProcessVirtualBus>();
  return std::make_unique<TInProcessVirtualBus>(
      LoadVirtualBusPortList(portListFile),
      [portListFile](const std::vector<TVirtualBusPortInfo>& ports) {
        SaveVirtualBusPortList(portListFile, ports);
      });
}

}  // namespace korvane
