#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "midi/midi_ports.h"
#include "midi/virtual_port_source.h"
#include "platform/virtual_bus.h"

namespace korvane {

// The owner text of bus port owner IDs: without control characters, spaces and any of
// " ' * / : < > ? \.
std::string SanitizeOwnerText(std::string_view text);
// The name a virtual port shows in the port lists; empty for an empty plain name.
std::string VirtualDisplayName(std::string_view plainName, bool isInput);
// Whether a port object with that owner filter takes the bus port.
bool AcceptsVirtualPort(const TVirtualBus& bus, const TVirtualBusPortInfo& info, bool isInput,
                        std::string_view ownerFilter);
// The display name of bus port `id` for a port object with that owner filter; empty when the
// port cannot be read or is not accepted.
std::string AcceptedVirtualDisplayName(TVirtualBus& bus, int32_t id, bool isInput,
                                       std::string_view ownerFilter);

// What the virtual output and input share: the bus, the owner filter, naming and copying.
template <class TBase, class TSelf>
class TVirtualMidiPort : public TBase {
 public:
  // The bus must outlive the port.
  explicit TVirtualMidiPort(TVirtualBus& bus) : bus_(bus) {}

  int32_t DeviceCount() const override { return bus_.PortCount(); }
  std::unique_ptr<TMidiDeviceBase> Clone() const override {
    auto port = std::make_unique<TSelf>(bus_);
    port->Assign(*this);
    return port;
  }
  // Also copies the owner filter.
  void Assign(const TMidiDeviceBase& source) override {
    TBase::Assign(source);
    if (const auto* other = dynamic_cast<const TVirtualMidiPort*>(&source))
      ownerFilter_ = other->ownerFilter_;
  }

  void SetOwnerFilter(std::string_view text) { ownerFilter_ = SanitizeOwnerText(text); }
  const std::string& OwnerFilter() const { return ownerFilter_; }
  TVirtualBus& Bus() const { return bus_; }

 protected:
  void GetDeviceNames(int32_t id, std::string& interfaceName, std::string& name) override {
    interfaceName.clear();
    name = AcceptedVirtualDisplayName(bus_, id, !this->IsOutput(), ownerFilter_);
  }

 private:
  TVirtualBus& bus_;
  std::string ownerFilter_;
};

// A bus port this program writes to. Sends run on any thread and never allocate.
class TVMidiOutput final : public TVirtualMidiPort<TMidiOutputBase, TVMidiOutput> {
 public:
  using TVirtualMidiPort::TVirtualMidiPort;
  ~TVMidiOutput() override { Close(); }

  bool IsOpen() const override { return Handle.load() != 0; }
  std::string GetKindName() const override { return "vMIDI Out"; }
  // Data bytes are masked to 7 bits.
  bool SendShort(uint8_t status, uint8_t data1, uint8_t data2) override;
  bool SendShortMsg(uint32_t message) override;
  bool SendLong(const uint8_t* data, int32_t length) override;
  // One send of the whole message: Length on success, else 0.
  int32_t SendLongInChunks(const uint8_t* data, int32_t length, const TWaitProc& wait) override;

  std::atomic<TVirtualBusHandle> Handle{0};

 private:
  // Raises EVMIDIError; a port that is not accepted stays closed.
  void DoOpen() override;
  void DoClose() override;
};

class TVMidiInput;

// Receives for one virtual input until told to terminate; the port's handlers run where it
// receives. On a bus that delivers on an input thread of its own (JACK's process callback),
// that thread does the work: a thread of ours would wake only after the JACK cycle, and what
// the handlers send would leave a whole period later. Elsewhere a thread of its own waits in
// the bus's Receive. Destroying it terminates it and waits for its thread; the port
// disconnects from the bus before that, which ends the bus's deliveries.
class TVMidiInputThread final : public TVirtualBusReceiver {
 public:
  explicit TVMidiInputThread(TVMidiInput& port);
  ~TVMidiInputThread();
  TVMidiInputThread(const TVMidiInputThread&) = delete;
  TVMidiInputThread& operator=(const TVMidiInputThread&) = delete;

  // After a receive failure that came at once, the thread waits this long before it tries
  // again, so that a broken connection does not keep a processor busy.
  static constexpr std::chrono::milliseconds kFailurePause{10};

  // Created suspended; Resume lets it receive on the port's connection. Main thread.
  void Resume();
  void Terminate() { terminated_.store(true); }
  bool Terminated() const { return terminated_.load() || finished_.load(); }

  // The bus's input thread.
  void Received(const TVirtualReceiveRecord& record) override;

 private:
  void Execute();

  TVMidiInput& port_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  bool resumed_ = false;
  std::thread thread_;
};

// A bus port this program reads from.
class TVMidiInput final : public TVirtualMidiPort<TMidiInputBase, TVMidiInput> {
 public:
  using TVirtualMidiPort::TVirtualMidiPort;
  ~TVMidiInput() override { Close(); }

  bool IsOpen() const override { return PortInfo.has_value(); }
  std::string GetKindName() const override { return "vMIDI In"; }
  // Raises EMidiError when not open, EVMIDIError when the bus refuses the connection.
  void Start() override;
  // Tells the receive thread to end and does not wait for it (where the bus delivers on its
  // own thread, returns once no delivery to the port runs).
  void Stop() override;
  bool IsStarted() const override { return thread_ && !thread_->Terminated() && started_; }

  std::atomic<TVirtualBusHandle> Handle{0};
  std::optional<TVirtualBusPortInfo> PortInfo;

 private:
  friend class TVMidiInputThread;
  // Raises EVMIDIError, or EMidiError when the port is not accepted.
  void DoOpen() override;
  void DoClose() override;
  void Dispatch(const TVirtualReceiveRecord& record);

  std::unique_ptr<TVMidiInputThread> thread_;
  // Stopped threads, ended at the next start or at close so that Stop never waits.
  std::vector<std::unique_ptr<TVMidiInputThread>> stopped_;
  bool started_ = false;
};

void EnumerateVirtualInputs(TVirtualBus& bus, TMidiInputList& list, std::string_view owner);
void EnumerateVirtualOutputs(TVirtualBus& bus, TMidiOutputList& list, std::string_view owner);
// The plain names of the accepted bus ports of one direction.
std::vector<std::string> VirtualPortNames(TVirtualBus& bus, bool isInput, std::string_view owner);
// The bus ports whose owner ID holds the owner's text, in bus order.
std::vector<TVirtualBusPortInfo> OwnedVirtualPorts(TVirtualBus& bus, std::string_view owner);
// The number of port pairs the owner has on the bus.
int CountVirtualPorts(TVirtualBus& bus, std::string_view owner);

// This program's virtual ports on a bus, for the MIDI manager's rescan.
class TBusVirtualPortSource final : public TVirtualPortSource {
 public:
  explicit TBusVirtualPortSource(TVirtualBus& bus) : bus_(bus) {}
  void EnumerateInputs(std::string_view owner, TMidiInputList& list) override {
    EnumerateVirtualInputs(bus_, list, owner);
  }
  void EnumerateOutputs(std::string_view owner, TMidiOutputList& list) override {
    EnumerateVirtualOutputs(bus_, list, owner);
  }
  std::vector<std::string> PortNames(bool inputs, std::string_view owner) override {
    return VirtualPortNames(bus_, inputs, owner);
  }

 private:
  TVirtualBus& bus_;
};

}  // namespace korvane
