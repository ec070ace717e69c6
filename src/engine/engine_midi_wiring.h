#pragma once

namespace korvane {

class TMidiManager;
class TTransEngine;

// Main thread. Makes the ports hand incoming MIDI to the engine (translation, then MIDI Thru,
// on the MIDI input thread) and the engine send through the ports.
void ConnectEngineToPorts(TTransEngine& engine, TMidiManager& ports);
// Main thread. Later messages no longer reach the engine; one in progress still finishes in it,
// so the engine must stay until the ports' inputs are closed. The engine keeps sending through
// the ports.
void DisconnectEngineFromPorts(TMidiManager& ports);

}  // namespace korvane
