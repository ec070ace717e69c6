/*
 * Sends the probe's notes through a pair of virtual ports on one JACK client. A message enters at
 * "Bench pair in", is turned from note-on into controller by the input's direct handler, and
 * leaves through the output at "Bench pair out". The constructor creates, opens and starts both
 * ends, so Connect only has to plug the outside ports into them.
 */
#include "virtual_pair_forwarder.h"

#include <jack/jack.h>

#include <stdexcept>
#include <string>

#include "midi/virtual_midi_ports.h"
#include "platform/jack/jack_client.h"
#include "platform/jack/jack_midi_system.h"
#include "platform/jack/jack_virtual_bus.h"

namespace korvane::bench {

namespace {

class TVirtualPair final : public TForwarder {
 public:
  TVirtualPair() : midi_("korvane-bench"), bus_(midi_, ""), input_(bus_), output_(bus_) {
    if (bus_.AddPort({TVirtualPortKind::Write, "Bench0000", "Bench pair", ""}) != kVirtualOk ||
        bus_.AddPort({TVirtualPortKind::Read, "Bench0001", "", "Bench pair"}) != kVirtualOk) {
      throw std::runtime_error("the virtual bus refused the pair");
    }
    output_.SetDeviceID(0);
    input_.SetDeviceID(1);
    TVMidiOutput* output = &output_;
    // Set before Start, so the first message already finds it. `handled` passes on whether the
    // send succeeded.
    input_.SetDirectShortHandler([output](TMidiInputBase&, uint32_t message, bool& handled) {
      if ((message & 0xF0) == 0x90) message = (message & ~0xF0u) | 0xB0;
      handled = output->SendShortMsg(message);
    });
    output_.Open();
    input_.Open();
    input_.Start();
  }
  ~TVirtualPair() override {
    // The input closes first, so that its handler does not send to a closed output.
    input_.Close();
    output_.Close();
  }

  std::string_view Name() const override { return "korvane-virtual"; }

  void Connect(const std::string& source, const std::string& destination) override {
    // Asked for rather than assumed, because JACK may alter a requested client name that is
    // already taken.
    const std::string client = midi_.ClientName();
    Plug(source, client + ":Bench pair in");
    Plug(client + ":Bench pair out", destination);
  }

 private:
  // Returns once the connection is part of the graph that the cycles run.
  void Plug(const std::string& source, const std::string& destination) {
    TJackClient& client = *midi_.Client();
    if (jack_connect(client.Handle(), source.c_str(), destination.c_str()) != 0) {
      throw std::runtime_error("cannot connect " + source + " to " + destination);
    }
    jack_port_t* port = jack_port_by_name(client.Handle(), source.c_str());
    client.WaitUntil([&] { return jack_port_connected_to(port, destination.c_str()) != 0; });
  }

  // The order matters: the bus is built on the client and both ports on the bus, and destruction
  // runs the other way.
  TJackMidiSystem midi_;
  TJackVirtualBus bus_;
  TVMidiInput input_;
  TVMidiOutput output_;
};

}  // namespace

std::unique_ptr<TForwarder> CreateVirtualPair() {
  return std::make_unique<TVirtualPair>();
}

}  // namespace korvane::bench
