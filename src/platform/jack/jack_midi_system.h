#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/midi_device_listing.h"
#include "platform/midi_system.h"

namespace korvane {

class TJackClient;

// MIDI through one JACK client. Opening a device registers a port of ours and connects the
// device's port to it. Input handlers run in JACK's process thread, in time order across
// all inputs; a send made there is written into the output's buffer of the same cycle at the
// same frame, sends from other threads go out at the start of the next cycle.
//
// The system outlives its server: without one (none running at start, the server refused the
// client, or it went away) it lists no devices, and every PollDevices tries to connect again.
// A server that goes away closes every open device as if unplugged; once one answers again,
// the server-change handler re-makes the virtual bus's ports and the devices-changed handler
// lets the pending devices open again.
class TJackMidiSystem final : public TListedMidiSystem {
 public:
  // Connects to the running server (JACK_DEFAULT_SERVER or the default one) and never starts
  // one. `log` hears, on the main thread, when the server cannot be reached, goes away or
  // comes back.
  explicit TJackMidiSystem(std::string_view clientName = "Korvane", TMidiSystemLog log = {});
  ~TJackMidiSystem() override;
  TJackMidiSystem(const TJackMidiSystem&) = delete;
  TJackMidiSystem& operator=(const TJackMidiSystem&) = delete;

  // The program's one client, which the virtual bus's ports share; null while there is no
  // server. Main thread.
  const std::shared_ptr<TJackClient>& Client() const { return client_; }
  bool Connected() const;
  // The name the server gave the client; empty while there is no server.
  std::string ClientName() const;
  // Main thread: called when the system finds its server gone, so that whoever holds ports of
  // the old client lets them go, and again once it has reached a server (before the
  // devices-changed handler).
  void SetServerChangeHandler(std::function<void()> handler) {
    serverChanged_ = std::move(handler);
  }

  std::string_view BackendName() const override { return "jack"; }
  std::unique_ptr<TMidiInputConnection> OpenInput(int index, TMidiInputHandlers handlers) override;
  std::unique_ptr<TMidiOutputConnection> OpenOutput(int index) override;
  void SetDevicesChangedHandler(std::function<void()> handler) override;
  bool PollDevices() override;

 private:
  TMidiDeviceListing ListDevices() const override;
  // The handler lives in the client, which JACK's notification thread calls as well.
  void ReportDevicesChanged() override;
  std::string DeviceToOpen(TMidiDirection direction, int index) const;
  // Opens a client; false (and a notice, once per kind of failure) when no server takes it.
  bool Connect();
  void Tell(const std::string& line, bool notice) const;

  const std::string clientName_;
  const TMidiSystemLog log_;
  std::shared_ptr<TJackClient> client_;
  std::function<void()> devicesChanged_;
  std::function<void()> serverChanged_;
  // The client's server went away and the server-change handler heard of it.
  bool serverLost_ = false;
  // The client's cycles at the last PollDevices, and when they last moved.
  uint64_t cyclesAtPoll_ = 0;
  std::chrono::steady_clock::time_point lastCycleSeen_;
  // The last failure told, so that retries every 2 s stay quiet.
  std::string lastProblem_;
  // Input devices open through this system, shared with the connections, which remove
  // themselves when closed.
  std::shared_ptr<std::vector<std::string>> openInputs_;
};

}  // namespace korvane
