/*
 * Joins the engine and the MIDI ports in both directions: the engine gets the ports as its output,
 * and the ports get callbacks that forward to the engine.
 */
#include "engine/engine_midi_wiring.h"

#include "engine/trans_engine.h"
#include "midi/midi_manager.h"

namespace korvane {

void ConnectEngineToPorts(TTransEngine& engine, TMidiManager& ports) {
  engine.Context().MidiOut = &ports;
  // The callbacks hold the engine by reference, so it must outlive their use.
  ports.SetOnMidiIn([&engine](int32_t port, uint32_t message, bool& handled, bool& swallow) {
    engine.MidiShortIn(port, message, handled, swallow);
  });
  ports.SetOnSysexIn(
      [&engine](int32_t port, const uint8_t* data, int32_t length, bool& handled, bool& swallow) {
        engine.MidiLongIn(port, data, length, handled, swallow);
      });
  ports.SetOnThruSent([&engine](TMidiManager&) { engine.ThruSent(); });
}

void DisconnectEngineFromPorts(TMidiManager& ports) {
  ports.SetOnMidiIn(nullptr);
  ports.SetOnSysexIn(nullptr);
  ports.SetOnThruSent(nullptr);
}

}  // namespace korvane
