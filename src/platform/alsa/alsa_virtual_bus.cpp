/*
 * Opens the sides of a virtual bus port as RtMidi virtual ports and wraps them as connections, a
 * write side, a read side or both as the port's kind asks.
 */
#include "platform/alsa/alsa_virtual_bus.h"

#include <rtmidi/RtMidi.h>

#include <memory>
#include <utility>

#include "platform/alsa/alsa_midi_system.h"

namespace korvane {

TAlsaVirtualBus::TAlsaVirtualBus(std::string clientName, std::string portListFile)
    : TSystemVirtualBus(std::move(portListFile)), clientName_(std::move(clientName)) {
  OpenListedPorts();
}

int TAlsaVirtualBus::OpenSides(const TVirtualBusPortInfo& info, TMidiInputHandlers handlers,
                               TSides& sides) {
  try {
    if (HasWriteSide(info.Kind)) {
      auto rtMidi = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, clientName_);
      rtMidi->openVirtualPort(info.WriteName);
      sides.Write = AdoptAlsaOutput(std::move(rtMidi));
    }
    if (HasReadSide(info.Kind)) {
      auto rtMidi = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName_);
      RtMidiIn& opening = *rtMidi;
      sides.Read = AdoptAlsaInput(std::move(rtMidi), std::move(handlers));
      // The callback is in place before the port appears; `opening` relies on the connection
      // keeping the moved object alive.
      opening.openVirtualPort(info.ReadName);
    }
    return kVirtualOk;
  } catch (const RtMidiError&) {
    // Drops a write side that opened before the read side failed.
    sides = {};
    return kVirtualNoResources;
  }
}

}  // namespace korvane
