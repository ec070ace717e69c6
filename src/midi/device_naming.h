#pragma once

#include <string>
#include <string_view>

#include "midi/midi_ports.h"

namespace korvane {

// Names the devices of one enumeration so that every display name is unique: devices of equal
// Name (without case) are numbered 1, 2, 3 ... in list order and display as the name, then the
// name with " (2)", " (3)" ...; devices that are the same hardware listed twice (same kind,
// Name and interface path) become "Name 1", "Name 2" ... instead. An output with an interface
// path then takes the number of the input of the same path, so that both halves of one piece of
// hardware carry the same suffix.
void NameDevices(TMidiInputList& inputs, TMidiOutputList& outputs);

// Without blanks at both ends and without a leading run of blanks, "-" and digits (the prefix a
// system may put before a duplicated device name).
std::string NormalizeDeviceName(std::string_view name);

}  // namespace korvane
