#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/jack/jack_client.h"
#include "platform/midi_system.h"

namespace korvane {

// Registers a port of ours named after the device it serves and connects it; the
// connection objects unregister it when closed. Throw EMidiSystemError.
std::unique_ptr<TMidiInputConnection> OpenJackInput(
    std::shared_ptr<TJackClient> client, std::shared_ptr<std::vector<std::string>> openInputs,
    const std::string& device, TMidiInputHandlers handlers);
std::unique_ptr<TMidiOutputConnection> OpenJackOutput(std::shared_ptr<TJackClient> client,
                                                      const std::string& device);

}  // namespace korvane
