#pragma once

#include <string>

namespace korvane {

class TMidiManager;

// One line naming the ports that should be open but whose device is not present yet (they
// open when it appears); empty when there are none. Main thread.
std::string AbsentPortsNotice(const TMidiManager& ports);

// "Failed to open MIDI IN device "%s"." for every input that should be open and is not, then
// the same for outputs, each line ending in CR LF, and "Please connect the device(s) or select
// another one in the MIDI setup."; empty when every such port is open.
std::string FailedPortsReport(const TMidiManager& ports);
inline constexpr int kFailedPortsDelayMs = 1000;

}  // namespace korvane
