#pragma once

#include <memory>
#include <string>

#include "platform/midi_system.h"
#include "platform/virtual_bus.h"

namespace korvane {

// The virtual MIDI bus that goes with the MIDI back end: ports of the program's own JACK
// client on JACK, RtMidi virtual ports on ALSA, and on the loopback an in-process bus that
// only this program sees. The list of bus ports is kept in `portListFile` (a file in the
// settings folder; empty: nowhere), so that added ports come back at the next start. The system
// must outlive the bus, and the bus every port object over it. Main thread.
std::unique_ptr<TVirtualBus> CreateVirtualBus(TMidiSystem& system, const std::string& portListFile);

}  // namespace korvane
