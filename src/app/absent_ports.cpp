#include "app/absent_ports.h"

#include "midi/midi_manager.h"

namespace korvane {

std::string AbsentPortsNotice(const TMidiManager& ports) {
  std::string names;
  for (const bool isInput : {true, false}) {
    for (int i = 0;; ++i) {
      const TMMMidiDev* entry = ports.GetEntry(i, isInput);
      if (entry == nullptr) break;
      if (!entry->PendingOpen || entry->Present.load()) continue;
      if (!names.empty()) names += ", ";
      names += std::string(isInput ? "IN" : "OUT") + " \"" + entry->Name + "\"";
    }
  }
  if (names.empty()) return names;
  return "MIDI: not present yet, opened when they appear: " + names;
}

}  // namespace korvane
