#pragma once

#include <string>

#include "platform/linux/system_virtual_bus.h"

namespace korvane {

class TJackMidiSystem;

// The virtual MIDI bus on JACK: bus ports are ports of the program's own JACK client, so
// their messages take the path of the MIDI system's ports. A write side is an output port
// named "<write-side name> out", a read side an input port "<read-side name> in" (a JACK
// client cannot have two ports of one name); both carry the bus port's name as their pretty
// name, which is what patch bays show. A virtual input's handlers run in the process callback,
// and what they send leaves in the same cycle at the same frame. While the system has no
// server the bus ports keep their connections without JACK ports; the ports are made again,
// under the same names, when a server answers.
class TJackVirtualBus final : public TSystemVirtualBus {
 public:
  // `portListFile` keeps the bus ports between runs (empty: nowhere). The system must outlive
  // the bus.
  TJackVirtualBus(TJackMidiSystem& system, std::string portListFile);
  ~TJackVirtualBus() override;

 private:
  int OpenSides(const TVirtualBusPortInfo& info, TMidiInputHandlers handlers,
                TSides& sides) override;

  TJackMidiSystem& system_;
};

}  // namespace korvane
