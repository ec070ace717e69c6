#include "platform/jack/jack_virtual_bus.h"

#include <jack/metadata.h>

#include <utility>

#include "platform/jack/jack_client.h"
#include "platform/jack/jack_midi_connections.h"
#include "platform/jack/jack_midi_system.h"

namespace korvane {

namespace {

// Registers a side's port; null when JACK refuses it.
jack_port_t* RegisterSide(TJackClient& client, const std::string& name, bool output) {
  jack_port_t* port = nullptr;
  try {
    port = RegisterJackPort(client, name + (output ? " out" : " in"),
                            output ? JackPortIsOutput : JackPortIsInput);
  } catch (const EMidiSystemError&) {
    return nullptr;
  }
  // A server without metadata still shows the port by its name.
  jack_set_property(client.Handle(), jack_port_uuid(port), JACK_METADATA_PRETTY_NAME, name.c_str(),
                    "text/plain");
  return port;
}

}  // namespace

TJackVirtualBus::TJackVirtualBus(TJackMidiSystem& system, std::string portListFile)
    : TSystemVirtualBus(std::move(portListFile)), system_(system) {
  OpenListedPorts();
  system_.SetServerChangeHandler([this] { ReopenSides(); });
}

TJackVirtualBus::~TJackVirtualBus() {
  system_.SetServerChangeHandler(nullptr);
}

int TJackVirtualBus::OpenSides(const TVirtualBusPortInfo& info, TMidiInputHandlers handlers,
                               TSides& sides) {
  if (!system_.Connected()) return kVirtualBusConnectError;
  const std::shared_ptr<TJackClient>& client = system_.Client();
  if (HasWriteSide(info.Kind)) {
    jack_port_t* port = RegisterSide(*client, info.WriteName, true);
    if (!port) return kVirtualNoResources;
    sides.Write = AdoptJackOutput(client, port);
  }
  if (HasReadSide(info.Kind)) {
    jack_port_t* port = RegisterSide(*client, info.ReadName, false);
    if (!port) {
      sides.Write.reset();
      return kVirtualNoResources;
    }
    sides.Read = AdoptJackInput(client, port, std::move(handlers));
  }
  return kVirtualOk;
}

}  // namespace korvane
