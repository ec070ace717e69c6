#include "platform/jack/jack_midi_system.h"

#include <cstdio>
#include <utility>

#include "platform/jack/jack_client.h"
#include "platform/jack/jack_midi_connections.h"

namespace korvane {

namespace {

void PrintJackError(const char* message) {
  std::fprintf(stderr, "JACK: %s\n", message);
}

}  // namespace

TJackMidiSystem::TJackMidiSystem(std::string_view clientName)
    : client_(TJackClient::Open(clientName)),
      openInputs_(std::make_shared<std::vector<std::string>>()) {
  ScanDevices();
}

TJackMidiSystem::~TJackMidiSystem() {
  client_->SetDevicesChangedHandler(nullptr);
}

std::string TJackMidiSystem::ClientName() const {
  return client_->Name();
}

TMidiDeviceListing TJackMidiSystem::ListDevices() const {
  return client_->ListDevices();
}

void TJackMidiSystem::ReportDevicesChanged() {
  client_->ReportDevicesChanged();
}

std::string TJackMidiSystem::DeviceToOpen(TMidiDirection direction, int index) const {
  std::string name = Listing().Name(direction, index);
  if (name.empty() || !client_->Alive() || !jack_port_by_name(client_->Handle(), name.c_str())) {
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
  client_->SetDevicesChangedHandler(std::move(handler));
}

bool JackServerRunning() {
  // A missing server is the expected answer here, not an error worth printing.
  jack_set_error_function([](const char*) {});
  jack_status_t status{};
  jack_client_t* probe = jack_client_open("korvane-probe", JackNoStartServer, &status);
  if (probe) jack_client_close(probe);
  jack_set_error_function(&PrintJackError);
  return probe != nullptr;
}

}  // namespace korvane
