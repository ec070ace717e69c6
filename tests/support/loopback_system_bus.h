#pragma once

#include <string>
#include <utility>

#include "platform/linux/system_virtual_bus.h"
#include "platform/loopback/loopback_midi_system.h"

namespace korvane::test {

// The system bus with loopback devices for sides, named as the sides: injecting into the
// read-side name plays another program that sends (the injecting thread is the bus's input
// thread), TakeSent on the write-side name reads what the program wrote.
class TLoopbackSystemBus final : public TSystemVirtualBus {
 public:
  TLoopbackSystemBus(TLoopbackMidiSystem& system, std::string portListFile)
      : TSystemVirtualBus(std::move(portListFile)), system_(system) {
    OpenListedPorts();
  }

 private:
  int OpenSides(const TVirtualBusPortInfo& info, TMidiInputHandlers handlers,
                TSides& sides) override {
    if (HasWriteSide(info.Kind))
      sides.Write = system_.OpenOutput(DeviceIndex(TMidiDirection::Output, info.WriteName));
    if (HasReadSide(info.Kind))
      sides.Read =
          system_.OpenInput(DeviceIndex(TMidiDirection::Input, info.ReadName), std::move(handlers));
    return kVirtualOk;
  }

  int DeviceIndex(TMidiDirection direction, const std::string& name) {
    system_.AddDevice(direction, name);
    system_.ScanDevices();
    for (int i = 0; i < system_.DeviceCount(direction); ++i) {
      if (system_.DeviceName(direction, i) == name) return i;
    }
    return -1;
  }

  TLoopbackMidiSystem& system_;
};

}  // namespace korvane::test
