#include "platform/jack/jack_midi_system.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/jack/jack_client.h"
#include "platform/jack/jack_midi_connections.h"

namespace korvane {

namespace {

void PrintJackError(const char* message) {
  std::fprintf(stderr, "JACK: %s\n", message);
}

// How long a client may run no cycle before its server counts as gone.
constexpr auto kSilentServer = std::chrono::seconds(3);

}  // namespace

TJackMidiSystem::TJackMidiSystem(std::string_view clientName, TMidiSystemLog log)
    : clientName_(clientName),
      log_(std::move(log)),
      openInputs_(std::make_shared<std::vector<std::string>>()) {
  Connect();
  ScanDevices();
}

TJackMidiSystem::~TJackMidiSystem() {
  if (client_) client_->SetDevicesChangedHandler(nullptr);
}

bool TJackMidiSystem::Connected() const {
  return client_ && client_->Alive();
}

std::string TJackMidiSystem::ClientName() const {
  return Connected() ? client_->Name() : std::string();
}

void TJackMidiSystem::Tell(const std::string& line, bool notice) const {
  if (log_) log_(line, notice);
}

bool TJackMidiSystem::Connect() {
  // A missing server is an expected answer while waiting for one, not an error to print.
  jack_set_error_function([](const char*) {});
  try {
    client_ = TJackClient::Open(clientName_);
  } catch (const EMidiSystemError& error) {
    jack_set_error_function(&PrintJackError);
    if (error.what() != lastProblem_) {
      lastProblem_ = error.what();
      Tell(std::string("MIDI: JACK: ") + error.what() + " Trying again every 2 s.", true);
    }
    return false;
  }
  jack_set_error_function(&PrintJackError);
  lastProblem_.clear();
  lastCycleSeen_ = std::chrono::steady_clock::now();
  client_->SetDevicesChangedHandler(devicesChanged_);
  Tell("MIDI: connected to the JACK server as \"" + client_->Name() + "\".", false);
  return true;
}

bool TJackMidiSystem::PollDevices() {
  // PipeWire's library tells no client that the server went away, nor that it came back as
  // another one; the client's cycles just stop. A server runs every client's cycles, linked or
  // not, so a client without one for a while has lost its server.
  if (client_ && client_->Alive()) {
    const auto now = std::chrono::steady_clock::now();
    const uint64_t cycles = client_->CyclesEnded();
    if (cycles != cyclesAtPoll_) {
      cyclesAtPoll_ = cycles;
      lastCycleSeen_ = now;
    } else if (now - lastCycleSeen_ >= kSilentServer) {
      client_->ServerGone();
    }
  }
  if (client_ && !client_->Alive()) {
    if (!serverLost_ && serverChanged_) serverChanged_();
    serverLost_ = true;
    // libjack keeps one set of server globals for all clients of a process: a new client would
    // find the gone server's until every client of it is closed. The rescan that the shutdown
    // notice runs closes the devices' ports, which hold the old client.
    if (client_.use_count() == 1) {
      client_->SetDevicesChangedHandler(nullptr);
      client_.reset();
      serverLost_ = false;
      Tell("MIDI: the JACK server has gone; its ports open again when it is back.", true);
    }
  }
  if (!client_ && Connect()) {
    Tell("MIDI: the JACK server is back.", true);
    if (serverChanged_) serverChanged_();
    ReportDevicesChanged();
  }
  return TListedMidiSystem::PollDevices();
}

TMidiDeviceListing TJackMidiSystem::ListDevices() const {
  return client_ ? client_->ListDevices() : TMidiDeviceListing{};
}

void TJackMidiSystem::ReportDevicesChanged() {
  if (client_) client_->ReportDevicesChanged();
}

std::string TJackMidiSystem::DeviceToOpen(TMidiDirection direction, int index) const {
  std::string name = Listing().Name(direction, index);
  if (name.empty() || !Connected() || !jack_port_by_name(client_->Handle(), name.c_str())) {
    throw EMidiSystemError(TMidiSystemErrorCode::NoSuchDevice, "The device is not present.");
  }
  return name;
}

std::unique_ptr<TMidiInputConnection> TJackMidiSystem::OpenInput(int index,
                                                                 TMidiInputHandlers handlers) {
  return OpenJackInput(client_, openInputs_, DeviceToOpen(TMidiDirection::Input, index),
                       std::move(handlers));
}

std::unique_ptr<TMidiOutputConnection> TJackMidiSystem::OpenOutput(int index) {
  return OpenJackOutput(client_, DeviceToOpen(TMidiDirection::Output, index));
}

void TJackMidiSystem::SetDevicesChangedHandler(std::function<void()> handler) {
  devicesChanged_ = handler;
  if (client_) client_->SetDevicesChangedHandler(std::move(handler));
}

}  // namespace korvane
