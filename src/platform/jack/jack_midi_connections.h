#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/jack/jack_client.h"
#include "platform/midi_system.h"

namespace korvane {

// Registers a MIDI port of ours; ':' becomes ' ', and a number is added when the name is
// taken. Throws EMidiSystemError.
jack_port_t* RegisterJackPort(TJackClient& client, std::string name, unsigned long flags);

// Serve a registered port of ours, stopped for an input; closing unregisters the port (and
// then calls `onClose`). Do not throw.
std::unique_ptr<TMidiInputConnection> AdoptJackInput(std::shared_ptr<TJackClient> client,
                                                     jack_port_t* port, TMidiInputHandlers handlers,
                                                     std::function<void()> onClose = {});
std::unique_ptr<TMidiOutputConnection> AdoptJackOutput(std::shared_ptr<TJackClient> client,
                                                       jack_port_t* port);

// Registers a port of ours named after the device it serves ("from <device>" or
// "to <device>") and connects it; the connection objects unregister it when closed. Throw
// EMidiSystemError.
std::unique_ptr<TMidiInputConnection> OpenJackInput(
    std::shared_ptr<TJackClient> client, std::shared_ptr<std::vector<std::string>> openInputs,
    const std::string& device, TMidiInputHandlers handlers);
std::unique_ptr<TMidiOutputConnection> OpenJackOutput(std::shared_ptr<TJackClient> client,
                                                      const std::string& device);

}  // namespace korvane
