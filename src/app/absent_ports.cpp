/*
 * Builds two user texts from the MIDI manager's entries: one names wanted ports whose device is
 * absent, the other wanted ports that are not open. Both go through one shared walk and add only
 * their own test and wording.
 */
#include "app/absent_ports.h"

#include "midi/midi_manager.h"

namespace korvane {

namespace {

// Every entry that should be open, inputs first; `visit(entry, isInput)`.
template <class TVisit>
void ForEachWantedPort(const TMidiManager& ports, TVisit&& visit) {
  for (const bool isInput : {true, false}) {
    // No count is asked for: the index runs up until GetEntry gives null, which ends this
    // direction only.
    for (int i = 0;; ++i) {
      const TMMMidiDev* entry = ports.GetEntry(i, isInput);
      if (entry == nullptr) break;
      if (entry->PendingOpen) visit(*entry, isInput);
    }
  }
}

}  // namespace

std::string AbsentPortsNotice(const TMidiManager& ports) {
  std::string names;
  ForEachWantedPort(ports, [&names](const TMMMidiDev& entry, bool isInput) {
    if (entry.Present.load()) return;
    if (!names.empty()) names += ", ";
    names += std::string(isInput ? "IN" : "OUT") + " \"" + entry.Name + "\"";
  });
  if (names.empty()) return names;
  return "MIDI: not present yet, opened when they appear: " + names;
}

std::string FailedPortsReport(const TMidiManager& ports) {
  std::string lines;
  ForEachWantedPort(ports, [&lines](const TMMMidiDev& entry, bool isInput) {
    if (entry.GetPort().IsOpen()) return;
    lines += std::string("Failed to open MIDI ") + (isInput ? "IN" : "OUT") + " device \"" +
             entry.Name + "\".\r\n";
  });
  // Returning here keeps the closing advice from standing alone when no port failed.
  if (lines.empty()) return lines;
  return lines + "Please connect the device(s) or select another one in the MIDI setup.";
}

}  // namespace korvane
