/*
 * Runs a JACK client with a single MIDI port and hands the port's buffer to a caller's function in
 * every process cycle. The port pointer is shared between the controlling thread and JACK's
 * process thread through an atomic, where null means unplugged and makes the cycle do nothing.
 * Callbacks are set before activation, as JACK requires, and the port is stored before it too, so
 * the first cycle already finds it.
 */
#include "jack_probe.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

namespace korvane::test {
namespace {

// Up to ten seconds for a removed port's name to come free.
constexpr int kRegisterAttempts = 200;
constexpr std::chrono::milliseconds kRegisterRetry{50};

}  // namespace

TJackProbe::TJackProbe(const std::string& clientName, TDirection direction, TProcess process,
                       bool activate)
    : process_(std::move(process)), sends_(direction == TDirection::Sends) {
  jack_status_t status{};
  // With this option the open fails when no server is running, instead of starting one.
  client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
  if (!client_) throw std::runtime_error("probe client " + clientName + " cannot connect");
  jack_port_t* port = RegisterPort();
  if (!port) {
    // The destructor does not run for an object whose constructor throws, so each failure after
    // the open has to close the client itself.
    jack_client_close(client_);
    throw std::runtime_error("probe client " + clientName + " cannot register its port");
  }
  portName_ = jack_port_name(port);
  port_.store(port);
  jack_set_process_callback(client_, &TJackProbe::Process, this);
  jack_set_xrun_callback(
      client_,
      [](void* self) {
        // Relaxed order is enough for a plain counter that no other data depends on.
        static_cast<TJackProbe*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
        return 0;
      },
      this);
  if (activate && jack_activate(client_) != 0) {
    jack_client_close(client_);
    throw std::runtime_error("probe client " + clientName + " cannot be activated");
  }
}

void TJackProbe::Activate() {
  if (jack_activate(client_) != 0)
    throw std::runtime_error("probe " + portName_ + " cannot be activated");
}

TJackProbe::~TJackProbe() {
  jack_deactivate(client_);
  jack_client_close(client_);
}

void TJackProbe::RemovePort() {
  // Deactivating first keeps the process callback away from the port being removed.
  jack_deactivate(client_);
  // The exchange takes the pointer out in one step, so a second call finds null and does not
  // unregister the port twice.
  if (jack_port_t* port = port_.exchange(nullptr)) jack_port_unregister(client_, port);
}

void TJackProbe::RestorePort() {
  // A port that is still in place leaves nothing to restore, and the client's activation stays as
  // it is.
  if (port_.load()) return;
  // PipeWire's JACK lets go of a removed port's name a little later, so the same name may be
  // refused for a while.
  jack_port_t* port = RegisterPort();
  for (int attempt = 0; !port && attempt < kRegisterAttempts; ++attempt) {
    std::this_thread::sleep_for(kRegisterRetry);
    port = RegisterPort();
  }
  if (!port) throw std::runtime_error("probe port " + portName_ + " cannot be registered again");
  // RemovePort left the client deactivated, so the pointer is set before cycles start again.
  port_.store(port);
  if (jack_activate(client_) != 0) {
    throw std::runtime_error("probe port " + portName_ + " cannot be activated again");
  }
}

jack_port_t* TJackProbe::RegisterPort() {
  return jack_port_register(client_, sends_ ? "out" : "in", JACK_DEFAULT_MIDI_TYPE,
                            sends_ ? JackPortIsOutput : JackPortIsInput, 0);
}

int TJackProbe::Process(jack_nframes_t frames, void* arg) {
  auto& self = *static_cast<TJackProbe*>(arg);
  jack_port_t* port = self.port_.load();
  if (!port) return 0;
  void* buffer = jack_port_get_buffer(port, frames);
  // JACK wants an output buffer cleared in each cycle before events are written to it; otherwise
  // old content could be sent again.
  if (self.sends_) jack_midi_clear_buffer(buffer);
  self.process_(buffer, frames, jack_last_frame_time(self.client_));
  return 0;
}

}  // namespace korvane::test
