/*
 * Builds the two simplest paths: one joins the probes' ports directly, the other hands each
 * message from a JACK input callback to a JACK output. Both are wired up in Connect and keep the
 * inherited Wait, which just sleeps, because neither has a main loop to serve. A port or client
 * that cannot be had ends in std::runtime_error.
 */
#include <jack/jack.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "forwarder.h"
#include "platform/jack/jack_midi_system.h"

namespace korvane::bench {

namespace {

using namespace std::chrono_literals;

int IndexOf(const TMidiSystem& midi, TMidiDirection direction, const std::string& name) {
  for (int i = 0; i < midi.DeviceCount(direction); ++i) {
    if (midi.DeviceName(direction, i) == name) return i;
  }
  throw std::runtime_error("no device " + name);
}

class TDirectConnection final : public TForwarder {
 public:
  TDirectConnection() {
    jack_status_t status{};
    // With JackNoStartServer the call fails when no server runs, instead of launching one.
    client_ = jack_client_open("bench-patchbay", JackNoStartServer, &status);
    if (!client_) throw std::runtime_error("the patch bay client cannot connect");
  }
  ~TDirectConnection() override { jack_client_close(client_); }

  std::string_view Name() const override { return "direct"; }

  void Connect(const std::string& source, const std::string& destination) override {
    if (jack_connect(client_, source.c_str(), destination.c_str()) != 0) {
      throw std::runtime_error("cannot connect " + source + " to " + destination);
    }
    jack_port_t* port = jack_port_by_name(client_, source.c_str());
    // The connection may show in the graph only after jack_connect returns, hence the polling,
    // bounded to two seconds.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!jack_port_connected_to(port, destination.c_str()) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    // The server applies a connection at the start of a later cycle.
    std::this_thread::sleep_for(50ms);
  }

 private:
  jack_client_t* client_ = nullptr;
};

class TJackPassThrough final : public TForwarder {
 public:
  TJackPassThrough() : midi_("korvane-bench") {}

  std::string_view Name() const override { return "korvane-jack"; }

  void Connect(const std::string& source, const std::string& destination) override {
    midi_.ScanDevices();
    // The output comes first because the input's handler captures a raw pointer to it.
    output_ = midi_.OpenOutput(IndexOf(midi_, TMidiDirection::Output, destination));
    TMidiOutputConnection* output = output_.get();
    input_ = midi_.OpenInput(IndexOf(midi_, TMidiDirection::Input, source),
                             {[output](uint32_t message) {
                                // The status is the lowest byte: 0x604593 (note 45, velocity 60)
                                // becomes 0x6045B3, with channel and data bytes unchanged.
                                if ((message & 0xF0) == 0x90) message = (message & ~0xF0u) | 0xB0;
                                output->SendShort(message);
                              },
                              {}});
    input_->Start();
  }

 private:
  TJackMidiSystem midi_;
  std::unique_ptr<TMidiOutputConnection> output_;
  // Declared after output_ and so destroyed before it, which keeps the handler's pointer valid as
  // long as the input exists.
  std::unique_ptr<TMidiInputConnection> input_;
};

}  // namespace

std::unique_ptr<TForwarder> CreateDirectConnection() {
  return std::make_unique<TDirectConnection>();
}

std::unique_ptr<TForwarder> CreateJackPassThrough() {
  return std::make_unique<TJackPassThrough>();
}

}  // namespace korvane::bench
