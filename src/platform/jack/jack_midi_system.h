#pragma once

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
class TJackMidiSystem final : public TListedMidiSystem {
 public:
  // Connects to the running server (JACK_DEFAULT_SERVER or the default one) and never starts
  // one. Throws EMidiSystemError when there is none.
  explicit TJackMidiSystem(std::string_view clientName = "Korvane");
  ~TJackMidiSystem() override;
  TJackMidiSystem(const TJackMidiSystem&) = delete;
  TJackMidiSystem& operator=(const TJackMidiSystem&) = delete;

  // The name the server gave the client.
  std::string ClientName() const;
  // The program's one client, which the virtual bus's ports share.
  const std::shared_ptr<TJackClient>& Client() const { return client_; }

  std::string_view BackendName() const override { return "jack"; }
  std::unique_ptr<TMidiInputConnection> OpenInput(int index, TMidiInputHandlers handlers) override;
  std::unique_ptr<TMidiOutputConnection> OpenOutput(int index) override;
  void SetDevicesChangedHandler(std::function<void()> handler) override;

 private:
  TMidiDeviceListing ListDevices() const override;
  // The handler lives in the client, which JACK's notification thread calls as well.
  void ReportDevicesChanged() override;
  std::string DeviceToOpen(TMidiDirection direction, int index) const;

  std::shared_ptr<TJackClient> client_;
  // Input devices open through this system, shared with the connections, which remove
  // themselves when closed.
  std::shared_ptr<std::vector<std::string>> openInputs_;
};

// Whether a JACK server answers (JACK_DEFAULT_SERVER or the default one).
bool JackServerRunning();

}  // namespace korvane
