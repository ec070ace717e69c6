/*
 * Opens MIDI inputs and outputs as JACK ports of our own and wraps each in a connection object
 * that owns it until closed. Opening runs in a fixed order: register the port, construct the
 * connection, which enters its port record in the client's table, then link it to the device.
 * Received events go from the client's process callback straight to the input's handlers; sent
 * bytes go into the running cycle's buffer or wait in the output's queue. Closing undoes this in
 * reverse, taking the record out of the table before the port is unregistered.
 */
#include "platform/jack/jack_midi_connections.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/midi_message_bytes.h"
#include "platform/midi_send_gate.h"

namespace korvane {

namespace {

// Room for bursts of a few thousand short messages, or a few long ones, between two cycles.
constexpr size_t kQueuedCells = 4096;

}  // namespace

jack_port_t* RegisterJackPort(TJackClient& client, std::string name, unsigned long flags) {
  // JACK separates client and port with ':' in full names.
  std::replace(name.begin(), name.end(), ':', ' ');
  // The 8 spare bytes cover the separator, the terminator and the longest suffix, " 16".
  const size_t room = jack_port_name_size() - jack_client_name_size() - 8;
  if (name.size() > room) name.resize(room);
  // Any refusal counts as a taken name: "to Synth" is followed by "to Synth 2" and so on up to "to
  // Synth 16", then the throw.
  for (int number = 1; number <= 16; ++number) {
    const std::string numbered = number == 1 ? name : name + " " + std::to_string(number);
    if (jack_port_t* port = jack_port_register(client.Handle(), numbered.c_str(),
                                               JACK_DEFAULT_MIDI_TYPE, flags, 0)) {
      return port;
    }
  }
  throw EMidiSystemError(TMidiSystemErrorCode::Failed, "JACK refused a new port \"" + name + "\".");
}

namespace {

// Returns once the connection is part of the graph that the cycles run: the server applies
// it at the start of a later cycle, and until then messages sent to the device would be lost.
void ConnectOrThrow(TJackClient& client, jack_port_t* ours, const std::string& device) {
  // jack_connect wants the sending port first, so the direction of our port decides which side the
  // device takes.
  const bool output = jack_port_flags(ours) & JackPortIsOutput;
  const char* source = output ? jack_port_name(ours) : device.c_str();
  const char* destination = output ? device.c_str() : jack_port_name(ours);
  if (jack_connect(client.Handle(), source, destination) != 0) {
    throw EMidiSystemError(TMidiSystemErrorCode::Failed,
                           "JACK cannot connect to \"" + device + "\".");
  }
  // This wait is bounded: if the link never shows up, the call still returns without throwing.
  client.WaitUntil([&] { return jack_port_connected_to(ours, device.c_str()) != 0; });
}

// Whether our port still reaches the device it was opened for; a port that serves no device
// (a side of the virtual bus) has nothing to lose.
bool LostDevice(const TJackClient& client, jack_port_t* ours, const std::string& device) {
  if (device.empty()) return false;
  // Asked by name first: JACK prints an error when asked about a port that is gone.
  return !client.Alive() || !jack_port_by_name(client.Handle(), device.c_str()) ||
         jack_port_connected_to(ours, device.c_str()) == 0;
}

// The client's table points at port_ from construction until Close, so the object must stay at one
// address. Close must not run inside an input handler: RemoveInput would wait for the very cycle
// it is called from.
class TJackInput final : public TMidiInputConnection {
 public:
  TJackInput(std::shared_ptr<TJackClient> client, jack_port_t* port, TMidiInputHandlers handlers,
             std::function<void()> onClose, std::string device = {})
      : client_(std::move(client)), onClose_(std::move(onClose)), device_(std::move(device)) {
    // Filled in before AddInput, because the process thread may read the record as soon as the new
    // table is published.
    port_.Port = port;
    port_.Handlers = std::move(handlers);
    client_->AddInput(port_);
  }
  ~TJackInput() override { Close(); }

  void Start() override { port_.Started.store(true, std::memory_order_release); }
  // Events arriving while stopped are dropped, not kept for the next Start. A handler call already
  // under way may still finish after this returns.
  void Stop() override { port_.Started.store(false, std::memory_order_release); }
  bool IsStarted() const override { return port_.Started.load(std::memory_order_acquire); }
  bool DeviceLost() const override { return !closed_ && LostDevice(*client_, port_.Port, device_); }

  void Close() override {
    // The destructor calls Close again, so a second call must not unregister the port or run
    // onClose_ twice.
    if (closed_) return;
    closed_ = true;
    client_->RemoveInput(port_);
    if (client_->Alive()) jack_port_unregister(client_->Handle(), port_.Port);
    if (onClose_) onClose_();
  }

 private:
  std::shared_ptr<TJackClient> client_;
  const std::function<void()> onClose_;
  const std::string device_;
  TJackInputPort port_;
  bool closed_ = false;
};

class TJackOutput final : public TMidiOutputConnection {
 public:
  TJackOutput(std::shared_ptr<TJackClient> client, jack_port_t* port, std::string device = {})
      : client_(std::move(client)),
        device_(std::move(device)),
        port_(kQueuedCells, client_->MaxEvent()) {
    port_.Port = port;
    client_->AddOutput(port_);
  }
  ~TJackOutput() override { Close(); }

  bool SendShort(uint32_t message) override {
    const TShortBytes bytes = UnpackShortMessage(message);
    return bytes.Size > 0 && SendLong({bytes.Bytes.data(), bytes.Size});
  }

  bool SendLong(std::span<const uint8_t> data) override {
    const TSendGate::TPass pass(gate_);
    // The size is checked up front because Process stops at the first queued message that does not
    // fit: one too long even for an empty buffer would block everything behind it.
    if (!pass || data.empty() || data.size() > port_.Queued.MaxMessage() || !client_->Alive()) {
      return false;
    }
    // Sent from a handler for an event at frame 40, the bytes leave at frame 40 of the same cycle.
    // From another thread, or when that buffer is full, they are queued for frame 0 of a later
    // cycle.
    return client_->WriteInCycle(port_, data) || port_.Queued.Push(data);
  }

  size_t MaxLongMessage() const override { return port_.Queued.MaxMessage(); }
  bool DeviceLost() const override { return !closed_ && LostDevice(*client_, port_.Port, device_); }

  void Close() override {
    gate_.Close();
    if (closed_) return;
    closed_ = true;
    const bool alive = client_->Alive();
    if (alive) {
      // Until the device no longer reads the port, the process thread keeps clearing its
      // buffer, so that the last cycle's events are not heard again.
      jack_port_disconnect(client_->Handle(), port_.Port);
      client_->WaitUntil([this] { return jack_port_connected(port_.Port) == 0; });
    }
    // Needed even when the server is gone, since the table still holds the address of port_.
    client_->RemoveOutput(port_);
    if (alive) jack_port_unregister(client_->Handle(), port_.Port);
  }

 private:
  // Must stay declared before port_, whose queue is sized from client_->MaxEvent() during
  // construction.
  std::shared_ptr<TJackClient> client_;
  const std::string device_;
  TJackOutputPort port_;
  TSendGate gate_;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<TMidiInputConnection> AdoptJackInput(std::shared_ptr<TJackClient> client,
                                                     jack_port_t* port, TMidiInputHandlers handlers,
                                                     std::function<void()> onClose) {
  return std::make_unique<TJackInput>(std::move(client), port, std::move(handlers),
                                      std::move(onClose));
}

std::unique_ptr<TMidiOutputConnection> AdoptJackOutput(std::shared_ptr<TJackClient> client,
                                                       jack_port_t* port) {
  // With no device name, DeviceLost stays false whatever happens to the port's links.
  return std::make_unique<TJackOutput>(std::move(client), port);
}

std::unique_ptr<TMidiInputConnection> OpenJackInput(
    std::shared_ptr<TJackClient> client, std::shared_ptr<std::vector<std::string>> openInputs,
    const std::string& device, TMidiInputHandlers handlers) {
  if (std::find(openInputs->begin(), openInputs->end(), device) != openInputs->end()) {
    throw EMidiSystemError(TMidiSystemErrorCode::InUse, "The device is already open.");
  }
  jack_port_t* port = RegisterJackPort(*client, "from " + device, JackPortIsInput);
  openInputs->push_back(device);
  // From here the connection owns both the port and the list entry: if connecting throws, its
  // destructor unregisters the port and erases the name, so the device can be tried again.
  auto input = std::make_unique<TJackInput>(
      client, port, std::move(handlers), [openInputs, device] { std::erase(*openInputs, device); },
      device);
  ConnectOrThrow(*client, port, device);
  return input;
}

std::unique_ptr<TMidiOutputConnection> OpenJackOutput(std::shared_ptr<TJackClient> client,
                                                      const std::string& device) {
  // Outputs keep no list of open devices: a second one to "Synth" gets its own port, "to Synth 2".
  jack_port_t* port = RegisterJackPort(*client, "to " + device, JackPortIsOutput);
  auto output = std::make_unique<TJackOutput>(client, port, device);
  ConnectOrThrow(*client, port, device);
  return output;
}

}  // namespace korvane
