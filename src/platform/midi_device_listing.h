#pragma once

#include <string>
#include <vector>

#include "platform/midi_system.h"

namespace korvane {

// The names of a system's devices in both directions, in the system's order.
struct TMidiDeviceListing {
  std::vector<std::string> Inputs;
  std::vector<std::string> Outputs;

  const std::vector<std::string>& Of(TMidiDirection direction) const {
    return direction == TMidiDirection::Input ? Inputs : Outputs;
  }
  int Count(TMidiDirection direction) const { return static_cast<int>(Of(direction).size()); }
  std::string Name(TMidiDirection direction, int index) const {
    const auto& names = Of(direction);
    return index >= 0 && index < Count(direction) ? names[index] : std::string();
  }
  bool operator==(const TMidiDeviceListing&) const = default;
};

}  // namespace korvane
