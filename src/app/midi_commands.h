#pragma once

namespace korvane {

class TKVHighLevel;
class TMessageBoxes;

inline constexpr const char* kNoPortsChangedText = "No MIDI ports needed to be opened or closed.";

// MIDI > Open Used Devices: the project's aliases bound to their ports, then the ports the
// project uses opened and the others closed, without asking; says so when nothing changed.
void OpenUsedDevices(TKVHighLevel& controller, TMessageBoxes& boxes);

// MIDI > Rescan MIDI devices: a forced rescan, with the delayed one after it.
void RescanMidiDevices(TKVHighLevel& controller);

}  // namespace korvane
