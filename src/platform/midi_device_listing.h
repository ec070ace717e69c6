#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/locked_handler.h"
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

// What every back end does with its listings: ScanDevices keeps one for the indexes, and
// PollDevices compares the devices with those of the last scan or poll.
class TListedMidiSystem : public TMidiSystem {
 public:
  void ScanDevices() override {
    listing_ = ListDevices();
    seen_ = listing_;
  }
  int DeviceCount(TMidiDirection direction) const override { return listing_.Count(direction); }
  std::string DeviceName(TMidiDirection direction, int index) const override {
    return listing_.Name(direction, index);
  }
  void SetDevicesChangedHandler(std::function<void()> handler) override {
    devicesChanged_.Set(std::move(handler));
  }
  bool PollDevices() override {
    TMidiDeviceListing current = ListDevices();
    const bool changed = current != seen_;
    seen_ = std::move(current);
    if (changed) ReportDevicesChanged();
    return changed;
  }

 protected:
  // The system's devices now. Constructors call ScanDevices once they can answer this.
  virtual TMidiDeviceListing ListDevices() const = 0;
  // Any thread but a real-time one.
  virtual void ReportDevicesChanged() { devicesChanged_.Call(); }
  const TMidiDeviceListing& Listing() const { return listing_; }

 private:
  TMidiDeviceListing listing_;  // of the last ScanDevices
  TMidiDeviceListing seen_;     // of the last ScanDevices or PollDevices
  TLockedHandler devicesChanged_;
};

}  // namespace korvane
