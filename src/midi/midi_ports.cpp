/*
 * Implements the input and output ports on top of a TMidiSystem back end. The enumeration
 * functions build closed, bound ports; the base class's Open and Close then reach DoOpen and
 * DoClose here, which create and release the connection. Back end errors on opening are rethrown
 * as input or output errors with the device's name in the text. An input holds its connection
 * directly, while an output keeps it in a guarded holder because sends may come from other
 * threads.
 */
#include "midi/midi_ports.h"

#include <algorithm>
#include <span>
#include <string>

#include "midi/midi_errors.h"

namespace korvane {

namespace {

// The back end's text, or a fallback when it has none.
std::string SystemErrorText(const EMidiSystemError& error) {
  const std::string text = error.what();
  return text.empty() ? "Unspecified error" : text;
}

template <class TPort, class TList>
void Enumerate(TMidiSystem& system, TList& list) {
  list.clear();
  const int32_t count = system.DeviceCount(TPort::kDirection);
  for (int32_t id = 0; id < count; ++id) {
    auto port = std::make_unique<TPort>(system);
    port->SetDeviceID(id);
    // Ports without a display name are left out, so a position in the list can differ from the
    // DeviceID: if ID 1 of three has no name, ID 2 sits at position 1.
    if (!port->DisplayName().empty()) list.push_back(std::move(port));
  }
}

}  // namespace

int32_t TMidiInput::DeviceCount() const {
  return system_.DeviceCount(kDirection);
}

std::unique_ptr<TMidiDeviceBase> TMidiInput::Clone() const {
  auto copy = std::make_unique<TMidiInput>(system_);
  // The copy has the same binding and handlers but no connection, so it starts out closed.
  copy->Assign(*this);
  return copy;
}

void TMidiInput::Start() {
  if (!IsOpen()) return;
  connection_->Start();
  started_ = true;
}

void TMidiInput::Stop() {
  if (!IsOpen()) return;
  connection_->Stop();
  started_ = false;
}

void TMidiInput::CloseIfDriverClosed() {
  // Goes through the base Close and not DoClose, so that the name also leaves the list of open
  // ports.
  if (IsOpen() && connection_->DeviceLost()) Close();
}

void TMidiInput::GetDeviceNames(int32_t id, std::string& interfaceName, std::string& name) {
  name = system_.DeviceName(kDirection, id);
  interfaceName.clear();
}

void TMidiInput::DoOpen() {
  // The handlers in force at open time travel with the connection, so that the input thread
  // never reads a handler that the main thread is replacing.
  TMidiInputHandlers handlers;
  // Both lambdas capture `this`, so the port has to outlive the connection that holds them.
  handlers.Short = [this, handler = GetDirectShortHandler()](uint32_t message) {
    DeliverShort(handler, message);
  };
  handlers.Long = [this, handler = GetDirectLongHandler()](std::span<const uint8_t> data) {
    DeliverLong(handler, data.data(), static_cast<int32_t>(data.size()));
  };
  try {
    connection_ = system_.OpenInput(DeviceID, std::move(handlers));
  } catch (const EMidiSystemError& error) {
    throw EMidiInputError(
        static_cast<int>(error.Code()),
        "Cannot open MIDI input device \"" + DisplayName() + "\":\r\n" + SystemErrorText(error));
  }
  // Opening does not start reception; Start has to be called afterwards.
  started_ = false;
}

void TMidiInput::DoClose() {
  connection_->Close();
  connection_.reset();
  started_ = false;
}

int32_t TMidiOutput::DeviceCount() const {
  return system_.DeviceCount(kDirection);
}

std::unique_ptr<TMidiDeviceBase> TMidiOutput::Clone() const {
  auto copy = std::make_unique<TMidiOutput>(system_);
  copy->Assign(*this);
  return copy;
}

bool TMidiOutput::SendShortMsg(uint32_t message) {
  // The named object lives until the function returns, so its hold on the connection spans the
  // whole send. Without a connection the result is false.
  const TGuardedObject<TMidiOutputConnection>::TUse connection(connection_);
  return connection && connection->SendShort(message);
}

bool TMidiOutput::SendLong(const uint8_t* data, int32_t length) {
  if (data == nullptr || length < 1) return false;
  const TGuardedObject<TMidiOutputConnection>::TUse connection(connection_);
  return connection && connection->SendLong({data, static_cast<size_t>(length)});
}

// Without a count of buffers in flight, a refused piece is what tells that the back end is
// full or gone: the transfer ends there and reports what went out.
int32_t TMidiOutput::SendLongInChunks(const uint8_t* data, int32_t length, const TWaitProc& wait) {
  int32_t sent = 0;
  bool proceed = true;
  // Open state is tested again for each piece, since `wait` runs foreign code that may close the
  // port.
  while (sent < length && IsOpen()) {
    // The minimum is taken as size_t, before narrowing, so that a very large back end limit cannot
    // turn negative.
    const auto limit = static_cast<int32_t>(
        std::min<size_t>(connection_.Get()->MaxLongMessage(), static_cast<size_t>(kChunkSize)));
    const int32_t piece = std::min(limit, length - sent);
    // With a limit of 1000, 2500 bytes go out as 1000, 1000 and 500 with two waits between them;
    // if the second piece is refused, the result is 1000.
    if (!SendLong(data + sent, piece)) break;
    sent += piece;
    if (sent < length && wait) {
      wait(*this, proceed);
      if (!proceed) break;
    }
  }
  return sent;
}

void TMidiOutput::CloseIfDriverClosed() {
  if (IsOpen() && connection_.Get()->DeviceLost()) Close();
}

void TMidiOutput::GetDeviceNames(int32_t id, std::string& interfaceName, std::string& name) {
  name = system_.DeviceName(kDirection, id);
  interfaceName.clear();
}

void TMidiOutput::DoOpen() {
  try {
    // If OpenOutput throws, Publish is not reached and senders see no new connection.
    connection_.Publish(system_.OpenOutput(DeviceID));
  } catch (const EMidiSystemError& error) {
    throw EMidiOutputError(
        static_cast<int>(error.Code()),
        "Cannot open MIDI output device \"" + DisplayName() + "\":\r\n" + SystemErrorText(error));
  }
}

void TMidiOutput::DoClose() {
  // Withdrawn before it is closed, so that sends starting later find no connection.
  if (auto connection = connection_.Withdraw()) connection->Close();
}

void EnumerateInputs(TMidiSystem& system, TMidiInputList& list) {
  Enumerate<TMidiInput>(system, list);
}

void EnumerateOutputs(TMidiSystem& system, TMidiOutputList& list) {
  Enumerate<TMidiOutput>(system, list);
}

}  // namespace korvane
