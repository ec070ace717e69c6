#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <functional>
#include <string>

namespace korvane::test {

// A JACK client of its own with one MIDI port, standing for another program or a device.
// `process` runs in the client's process thread every cycle with the port's buffer (an output
// buffer is cleared first) and the frame time at which the cycle starts.
class TJackProbe {
 public:
  enum class TDirection { Sends, Receives };
  using TProcess =
      std::function<void(void* buffer, jack_nframes_t frames, jack_nframes_t cycleStart)>;

  // Registers the port, then activates the client unless `activate` is false (a program that
  // is still starting). Throws std::runtime_error.
  TJackProbe(const std::string& clientName, TDirection direction, TProcess process,
             bool activate = true);
  ~TJackProbe();
  TJackProbe(const TJackProbe&) = delete;
  TJackProbe& operator=(const TJackProbe&) = delete;

  // The port's full name, as other clients list it.
  std::string PortName() const { return portName_; }
  // Activates a client made without it. Throws std::runtime_error.
  void Activate();
  // Unplugs: the port disappears from the graph; `process` is no longer called.
  void RemovePort();
  // Plugs in again: the port comes back under the same name. Throws std::runtime_error.
  void RestorePort();
  jack_client_t* Client() const { return client_; }
  // Cycles that the server reported late since this client started.
  int Xruns() const { return xruns_.load(std::memory_order_relaxed); }

 private:
  static int Process(jack_nframes_t frames, void* self);
  jack_port_t* RegisterPort();

  TProcess process_;
  bool sends_;
  jack_client_t* client_ = nullptr;
  std::atomic<jack_port_t*> port_{nullptr};
  std::atomic<int> xruns_{0};
  std::string portName_;
};

}  // namespace korvane::test
