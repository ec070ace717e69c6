#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "midi/midi_ports.h"

namespace korvane {

// The virtual ports that belong to one owner, as the MIDI manager's rescan lists them before
// the system's devices. Main thread.
class TVirtualPortSource {
 public:
  virtual ~TVirtualPortSource() = default;

  // Bound, named ports (not opened) of the owner; the lists are cleared first.
  virtual void EnumerateInputs(std::string_view owner, TMidiInputList& list) = 0;
  virtual void EnumerateOutputs(std::string_view owner, TMidiOutputList& list) = 0;
  // The plain names of the owner's virtual ports of one direction, as other programs see the
  // system side of them.
  virtual std::vector<std::string> PortNames(bool inputs, std::string_view owner) = 0;
};

}  // namespace korvane
