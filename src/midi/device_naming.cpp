/*
 * Makes the names of one enumeration distinguishable. NameDevices numbers inputs and outputs
 * separately through NumberEqualNames and then lets outputs copy numbers from inputs, so the
 * inputs must be finished first. NormalizeDeviceName works alone and only strips characters from a
 * name.
 */
#include "midi/device_naming.h"

#include <vector>

#include "base/text_helpers.h"

namespace korvane {

namespace {

bool SameDevice(const TMidiDeviceBase& a, const TMidiDeviceBase& b) {
  return a.IsOutput() == b.IsOutput() && a.GetKindName() == b.GetKindName() && a.Name == b.Name &&
         SameText(a.InterfaceName, b.InterfaceName);
}

template <class TList>
void NumberEqualNames(TList& devices) {
  // The numbers must be 0 on entry. A later device counts its equal predecessors and adds one at
  // the end: the third of three reaches 2, then 3.
  std::vector<bool> identical(devices.size(), false);
  for (size_t p = 1; p < devices.size(); ++p) {
    TMidiDeviceBase& later = *devices[p];
    for (size_t q = 0; q < p; ++q) {
      TMidiDeviceBase& earlier = *devices[q];
      if (!SameText(later.Name, earlier.Name)) continue;
      if (earlier.InstanceNumber == 0) earlier.InstanceNumber = 1;
      ++later.InstanceNumber;
      if (!later.InterfaceName.empty() && SameDevice(later, earlier)) {
        identical[p] = true;
        identical[q] = true;
      }
    }
    if (later.InstanceNumber > 0) ++later.InstanceNumber;
  }
  // Renaming waits for this second pass, since changing Name earlier would spoil the comparisons
  // above.
  for (size_t i = 0; i < devices.size(); ++i) {
    if (!identical[i]) continue;
    devices[i]->Name += " " + std::to_string(devices[i]->InstanceNumber);
    devices[i]->InstanceNumber = 0;
  }
}

}  // namespace

void NameDevices(TMidiInputList& inputs, TMidiOutputList& outputs) {
  NumberEqualNames(inputs);
  NumberEqualNames(outputs);
  for (auto& output : outputs) {
    if (output->InterfaceName.size() <= 2) continue;
    for (const auto& input : inputs) {
      if (SameText(input->InterfaceName, output->InterfaceName)) {
        output->InstanceNumber = input->InstanceNumber;
        break;
      }
    }
  }
}

std::string NormalizeDeviceName(std::string_view name) {
  std::string_view text = Trim(name);
  size_t start = 0;
  // "2- Synth" becomes "Synth"; digits alone give an empty string.
  while (start < text.size() &&
         (text[start] == ' ' || text[start] == '-' || (text[start] >= '0' && text[start] <= '9'))) {
    ++start;
  }
  return std::string(text.substr(start));
}

}  // namespace korvane
