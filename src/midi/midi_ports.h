#pragma once

#include <memory>
#include <vector>

#include "midi/guarded_object.h"
#include "midi/midi_port_base.h"
#include "platform/midi_system.h"

namespace korvane {

using TMidiInputList = std::vector<std::unique_ptr<TMidiInputBase>>;
using TMidiOutputList = std::vector<std::unique_ptr<TMidiOutputBase>>;

// An input device of the system's MIDI back end; DeviceID is its index in the system's last
// listing. Messages reach the direct handlers on the back end's MIDI input thread.
class TMidiInput final : public TMidiInputBase {
 public:
  static constexpr TMidiDirection kDirection = TMidiDirection::Input;

  // The system must outlive the port.
  explicit TMidiInput(TMidiSystem& system) : system_(system) {}
  ~TMidiInput() override { Close(); }

  bool IsOpen() const override { return connection_ != nullptr; }
  int32_t DeviceCount() const override;
  std::unique_ptr<TMidiDeviceBase> Clone() const override;
  std::string GetKindName() const override { return "MIDI In"; }
  // Raise nothing: the back end starts and stops without failing.
  void Start() override;
  void Stop() override;
  bool IsStarted() const override { return started_; }
  // Closes when the back end reports that the device no longer reaches the connection.
  void CloseIfDriverClosed() override;

 private:
  void GetDeviceNames(int32_t id, std::string& interfaceName, std::string& name) override;
  // Raises EMidiInputError.
  void DoOpen() override;
  // Returns once no handler call runs any more.
  void DoClose() override;

  TMidiSystem& system_;
  std::unique_ptr<TMidiInputConnection> connection_;
  bool started_ = false;
};

// An output device of the system's MIDI back end. Sends from any thread are safe while the
// main thread closes the port: Close waits for the sends in progress, which never block.
class TMidiOutput final : public TMidiOutputBase {
 public:
  static constexpr TMidiDirection kDirection = TMidiDirection::Output;
  // Longest piece of SendLongInChunks.
  static constexpr int32_t kChunkSize = 1000;

  // The system must outlive the port.
  explicit TMidiOutput(TMidiSystem& system) : system_(system) {}
  ~TMidiOutput() override { Close(); }

  // Main thread.
  bool IsOpen() const override { return connection_.Get() != nullptr; }
  int32_t DeviceCount() const override;
  std::unique_ptr<TMidiDeviceBase> Clone() const override;
  std::string GetKindName() const override { return "MIDI Out"; }
  void CloseIfDriverClosed() override;

  bool SendShortMsg(uint32_t message) override;
  // The back end copies the bytes once; false for an empty message.
  bool SendLong(const uint8_t* data, int32_t length) override;
  int32_t SendLongInChunks(const uint8_t* data, int32_t length, const TWaitProc& wait) override;

 private:
  void GetDeviceNames(int32_t id, std::string& interfaceName, std::string& name) override;
  // Raises EMidiOutputError.
  void DoOpen() override;
  void DoClose() override;

  TMidiSystem& system_;
  TGuardedObject<TMidiOutputConnection> connection_;
};

// Main thread: one bound port per device of the system's last listing (call ScanDevices
// first to see changes), skipping devices without a name. The list is cleared first.
void EnumerateInputs(TMidiSystem& system, TMidiInputList& list);
void EnumerateOutputs(TMidiSystem& system, TMidiOutputList& list);

}  // namespace korvane
