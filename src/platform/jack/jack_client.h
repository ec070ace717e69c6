#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/locked_handler.h"
#include "platform/midi_device_listing.h"
#include "platform/midi_message_ring.h"
#include "platform/midi_system.h"

namespace korvane {

// One of our input ports as the process thread reads it.
struct TJackInputPort {
  jack_port_t* Port = nullptr;
  TMidiInputHandlers Handlers;
  std::atomic<bool> Started{false};
  // Process thread only: the cycle's buffer and the next event in it.
  void* Buffer = nullptr;
  uint32_t Count = 0;
  uint32_t Next = 0;
  jack_midi_event_t Event{};
};

// One of our output ports. What cannot be written in the running cycle waits in Queued.
struct TJackOutputPort {
  TJackOutputPort(size_t cells, size_t maxMessage) : Queued(cells, maxMessage) {}
  jack_port_t* Port = nullptr;
  TMidiMessageRing Queued;  // consumed by the process thread only
  // Process thread only: the buffer of cycle BufferCycle.
  void* Buffer = nullptr;
  uint64_t BufferCycle = 0;
};

// The program's one JACK client: its process callback, the ports it serves and its
// notifications. Ports are added and removed on the main thread; the process thread sees
// them through an immutable table that is replaced whole.
class TJackClient {
 public:
  // Connects to a running server, never starting one. Throws EMidiSystemError.
  static std::shared_ptr<TJackClient> Open(std::string_view name);
  ~TJackClient();
  TJackClient(const TJackClient&) = delete;
  TJackClient& operator=(const TJackClient&) = delete;

  jack_client_t* Handle() const { return client_; }
  std::string Name() const { return jack_get_client_name(client_); }
  // False once the server has shut the client down.
  bool Alive() const { return !shutDown_.load(std::memory_order_acquire); }
  // Takes the server for gone, as its shutdown notice does, and reports it as a device change.
  // For servers whose library never sends that notice.
  void ServerGone();
  // Process cycles run so far; it stands still while the server does.
  uint64_t CyclesEnded() const { return cyclesEnded_.load(std::memory_order_acquire); }
  // The longest event an empty port buffer takes.
  size_t MaxEvent() const { return maxEvent_; }

  // Other clients' MIDI ports: inputs are their output ports, outputs their input ports.
  TMidiDeviceListing ListDevices() const;

  // Main thread. Remove returns once the process thread no longer uses the port.
  void AddInput(TJackInputPort& port);
  void RemoveInput(TJackInputPort& port);
  void AddOutput(TJackOutputPort& port);
  void RemoveOutput(TJackOutputPort& port);
  // Main thread: waits until `done` holds (a second at most), then for one more cycle, so
  // that a connection change has reached the graph that the cycles run.
  void WaitUntil(const std::function<bool()>& done);

  // Writes into the port's buffer of the running cycle at the frame of the input event being
  // delivered. False when not called from inside an input handler, when the port has no
  // buffer in this cycle or the buffer is full.
  bool WriteInCycle(TJackOutputPort& port, std::span<const uint8_t> bytes);

  void SetDevicesChangedHandler(std::function<void()> handler) {
    devicesChanged_.Set(std::move(handler));
  }
  // Calls the devices-changed handler on the calling thread.
  void ReportDevicesChanged() { devicesChanged_.Call(); }

 private:
  struct TPortTable {
    std::vector<TJackInputPort*> Inputs;
    std::vector<TJackOutputPort*> Outputs;
  };

  explicit TJackClient(jack_client_t* client);
  static int Process(jack_nframes_t frames, void* self);
  void Deliver(const TPortTable& table);
  void ChangeTable(const std::function<void(TPortTable&)>& change);
  // Waits until `cycles` process cycles have ended, a second at most.
  void WaitCycles(int cycles);

  jack_client_t* const client_;
  const size_t maxEvent_;
  std::atomic<bool> shutDown_{false};

  std::mutex tableMutex_;  // serialises table changes; never taken by the process thread
  std::unique_ptr<TPortTable> table_;
  std::atomic<const TPortTable*> published_;
  // Odd while a process cycle runs: a table is freed only when no cycle that may have read it
  // is still running.
  std::atomic<uint64_t> epoch_{0};
  std::atomic<uint64_t> cyclesEnded_{0};

  // Process thread only.
  uint64_t cycle_ = 0;
  jack_nframes_t frame_ = 0;

  TLockedHandler devicesChanged_;
};

}  // namespace korvane
