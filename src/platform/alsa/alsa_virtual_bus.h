#pragma once

#include <string>

#include "platform/linux/system_virtual_bus.h"

namespace korvane {

// The virtual MIDI bus on the ALSA sequencer: every side of a bus port is an RtMidi virtual
// port named exactly as the side, in a sequencer client of the MIDI system's client name (so
// that the system's listing leaves it out). A virtual input's handlers run on RtMidi's input
// thread of its port, as those of the system's inputs do.
class TAlsaVirtualBus final : public TSystemVirtualBus {
 public:
  // `portListFile` keeps the bus ports between runs (empty: nowhere).
  TAlsaVirtualBus(std::string clientName, std::string portListFile);

 private:
  int OpenSides(const TVirtualBusPortInfo& info, TMidiInputHandlers handlers,
                TSides& sides) override;

  const std::string clientName_;
};

}  // namespace korvane
