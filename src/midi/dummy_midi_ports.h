#pragma once

#include <memory>
#include <string>

#include "midi/midi_port_base.h"

namespace korvane {

// Stands for an entry's port while no device object is attached: bound to no device, never
// open. It keeps its name and, for inputs, the receive settings, which pass on to the device
// object that replaces it.
class TDummyMidiIn final : public TMidiInputBase {
 public:
  explicit TDummyMidiIn(std::string name) { Name = std::move(name); }

  bool IsOpen() const override { return false; }
  int32_t DeviceCount() const override { return 0; }
  std::unique_ptr<TMidiDeviceBase> Clone() const override;
  std::string GetKindName() const override { return "Dummy MIDI In"; }
  void Start() override {}
  void Stop() override {}
  bool IsStarted() const override { return false; }

 private:
  void GetDeviceNames(int32_t, std::string&, std::string&) override {}
  void DoOpen() override;
  void DoClose() override {}
};

class TDummyMidiOut final : public TMidiOutputBase {
 public:
  explicit TDummyMidiOut(std::string name) { Name = std::move(name); }

  bool IsOpen() const override { return false; }
  int32_t DeviceCount() const override { return 0; }
  std::unique_ptr<TMidiDeviceBase> Clone() const override;
  std::string GetKindName() const override { return "Dummy MIDI Out"; }
  bool SendShortMsg(uint32_t) override { return false; }
  bool SendLong(const uint8_t*, int32_t) override { return false; }
  int32_t SendLongInChunks(const uint8_t*, int32_t, const TWaitProc&) override { return 0; }

 private:
  void GetDeviceNames(int32_t, std::string&, std::string&) override {}
  void DoOpen() override;
  void DoClose() override {}
};

}  // namespace korvane
