#include "midi/virtual_midi_ports.h"

#include <array>

#include "midi/virtual_midi_errors.h"

namespace korvane {

namespace {

constexpr std::string_view kNotOwnerCharacters = "\"'*/:<>?\\";

const std::string& PlainName(const TVirtualBusPortInfo& info, bool isInput) {
  return isInput ? info.ReadName : info.WriteName;
}

// The accepted bus port `id`'s display name; empty when it cannot be read or is not accepted.
std::string AcceptedDisplayName(TVirtualBus& bus, int32_t id, bool isInput,
                                std::string_view ownerFilter) {
  TVirtualBusPortInfo info;
  if (bus.PortInfo(id, info) != kVirtualOk) return {};
  if (!AcceptsVirtualPort(bus, info, isInput, ownerFilter)) return {};
  return VirtualDisplayName(PlainName(info, isInput), isInput);
}

template <class TPort, class TList>
void EnumerateVirtual(TVirtualBus& bus, TList& list, std::string_view owner) {
  list.clear();
  auto port = std::make_unique<TPort>(bus);
  port->SetOwnerFilter(owner);
  const int count = bus.PortCount();
  for (int id = 0; id < count; ++id) {
    port->SetDeviceID(id);
    if (port->DisplayName().empty()) continue;
    list.push_back(std::move(port));
    port = std::make_unique<TPort>(bus);
    port->SetOwnerFilter(owner);
  }
}

}  // namespace

std::string SanitizeOwnerText(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code > 32 && kNotOwnerCharacters.find(c) == std::string_view::npos) out += c;
  }
  return out;
}

std::string VirtualDisplayName(std::string_view plainName, bool isInput) {
  if (plainName.empty()) return {};
  const std::string_view lead = isInput ? "To " : "From ";
  const std::string_view tail = isInput ? "Virtual In" : "Virtual Out";
  if (plainName.starts_with(lead)) plainName.remove_prefix(lead.size());
  std::string name(plainName);
  if (!name.ends_with(tail)) name.append(" ").append(tail);
  return name;
}

bool AcceptsVirtualPort(const TVirtualBus& bus, const TVirtualBusPortInfo& info, bool isInput,
                        std::string_view ownerFilter) {
  if (bus.Version() < kVirtualBusMinimumVersion) return false;
  if (!(isInput ? HasReadSide(info.Kind) : HasWriteSide(info.Kind))) return false;
  return ownerFilter.empty() || info.OwnerId.find(ownerFilter) != std::string::npos;
}

// Output.

std::unique_ptr<TMidiDeviceBase> TVMidiOutput::Clone() const {
  auto port = std::make_unique<TVMidiOutput>(bus_);
  port->Assign(*this);
  return port;
}

void TVMidiOutput::Assign(const TMidiDeviceBase& source) {
  TMidiOutputBase::Assign(source);
  if (const auto* output = dynamic_cast<const TVMidiOutput*>(&source))
    ownerFilter_ = output->ownerFilter_;
}

void TVMidiOutput::GetDeviceNames(int32_t id, std::string& interfaceName, std::string& name) {
  interfaceName.clear();
  name = AcceptedDisplayName(bus_, id, false, ownerFilter_);
}

void TVMidiOutput::DoOpen() {
  TVirtualBusPortInfo info;
  if (const int code = bus_.PortInfo(DeviceID, info)) throw EVMIDIError(code);
  if (!AcceptsVirtualPort(bus_, info, false, ownerFilter_)) return;
  TVirtualBusHandle handle = 0;
  if (const int code = bus_.Connect(info, handle))
    throw EVMIDIError(code, "Error opening virtual MIDI OUT device \"" + DisplayName() + "\":");
  Handle.store(handle);
}

void TVMidiOutput::DoClose() {
  if (bus_.Disconnect(Handle.load()) == kVirtualOk) Handle.store(0);
}

bool TVMidiOutput::SendShort(uint8_t status, uint8_t data1, uint8_t data2) {
  return SendShortMsg(status + (data1 & 0x7Fu) * 0x100u + (data2 & 0x7Fu) * 0x10000u);
}

bool TVMidiOutput::SendShortMsg(uint32_t message) {
  return bus_.SendShort(Handle.load(), message) == kVirtualOk;
}

bool TVMidiOutput::SendLong(const uint8_t* data, int32_t length) {
  if (length < 0) return false;
  return bus_.SendLong(Handle.load(), {data, static_cast<size_t>(length)}) == kVirtualOk;
}

int32_t TVMidiOutput::SendLongInChunks(const uint8_t* data, int32_t length, const TWaitProc&) {
  return SendLong(data, length) ? length : 0;
}

// Receive thread.

TVMidiInputThread::TVMidiInputThread(TVMidiInput& port) : port_(port) {}

TVMidiInputThread::~TVMidiInputThread() {
  Terminate();
  if (thread_.joinable()) thread_.join();
}

void TVMidiInputThread::Resume() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

void TVMidiInputThread::Execute() {
  std::array<uint8_t, kVirtualReceiveCapacity> buffer;
  TVirtualReceiveRecord record;
  while (!terminated_.load()) {
    record.Buffer = buffer.data();
    record.Capacity = kVirtualReceiveCapacity;
    const TVirtualBusHandle handle = port_.Handle.load();
    if (handle == 0) break;
    // The bus waits for a message, so a failed call needs no pause of its own.
    if (port_.bus_.Receive(handle, record) == kVirtualOk && !terminated_.load())
      port_.Dispatch(record);
    else
      std::this_thread::yield();
  }
  finished_.store(true);
}

// Input.

std::unique_ptr<TMidiDeviceBase> TVMidiInput::Clone() const {
  auto port = std::make_unique<TVMidiInput>(bus_);
  port->Assign(*this);
  return port;
}

void TVMidiInput::Assign(const TMidiDeviceBase& source) {
  TMidiInputBase::Assign(source);
  if (const auto* input = dynamic_cast<const TVMidiInput*>(&source))
    ownerFilter_ = input->ownerFilter_;
}

void TVMidiInput::GetDeviceNames(int32_t id, std::string& interfaceName, std::string& name) {
  interfaceName.clear();
  name = AcceptedDisplayName(bus_, id, true, ownerFilter_);
}

void TVMidiInput::DoOpen() {
  PortInfo.reset();
  TVirtualBusPortInfo info;
  if (const int code = bus_.PortInfo(DeviceID, info)) throw EVMIDIError(code);
  if (!AcceptsVirtualPort(bus_, info, true, ownerFilter_))
    throw EMidiError("Cannot open virtual MIDI port \"" + info.ReadName + "\".");
  PortInfo = std::move(info);
  if (!thread_ || thread_->Terminated()) thread_ = std::make_unique<TVMidiInputThread>(*this);
}

void TVMidiInput::DoClose() {
  Stop();
  stopped_.clear();
  PortInfo.reset();
}

void TVMidiInput::Start() {
  if (!IsOpen() || !thread_) throw EMidiError("Cannot start virtual MIDI IN if port not opened.");
  if (started_) return;
  stopped_.clear();
  if (thread_->Terminated()) thread_ = std::make_unique<TVMidiInputThread>(*this);
  TVirtualBusHandle handle = 0;
  if (const int code = bus_.Connect(*PortInfo, handle))
    throw EVMIDIError(code, "Error opening virtual MIDI IN device \"" + DisplayName() + "\":");
  Handle.store(handle);
  started_ = true;
  thread_->Resume();
}

void TVMidiInput::Stop() {
  if (thread_) {
    thread_->Terminate();
    stopped_.push_back(std::move(thread_));
  }
  started_ = false;
  bus_.Disconnect(Handle.exchange(0));
}

void TVMidiInput::Dispatch(const TVirtualReceiveRecord& record) {
  if (record.Kind == 1)
    DeliverShort(GetDirectShortHandler(), record.Short);
  else
    DeliverLong(GetDirectLongHandler(), record.Buffer, record.Length);
}

// Listing.

void EnumerateVirtualInputs(TVirtualBus& bus, TMidiInputList& list, std::string_view owner) {
  EnumerateVirtual<TVMidiInput>(bus, list, owner);
}

void EnumerateVirtualOutputs(TVirtualBus& bus, TMidiOutputList& list, std::string_view owner) {
  EnumerateVirtual<TVMidiOutput>(bus, list, owner);
}

std::vector<std::string> VirtualPortNames(TVirtualBus& bus, bool isInput, std::string_view owner) {
  const std::string filter = SanitizeOwnerText(owner);
  std::vector<std::string> names;
  const int count = bus.PortCount();
  for (int id = 0; id < count; ++id) {
    TVirtualBusPortInfo info;
    if (bus.PortInfo(id, info) == kVirtualOk && AcceptsVirtualPort(bus, info, isInput, filter) &&
        !PlainName(info, isInput).empty())
      names.push_back(PlainName(info, isInput));
  }
  return names;
}

int CountVirtualPorts(TVirtualBus& bus, std::string_view owner) {
  const std::string filter = SanitizeOwnerText(owner);
  int total = 0;
  const int count = bus.PortCount();
  for (int id = 0; id < count; ++id) {
    TVirtualBusPortInfo info;
    if (bus.PortInfo(id, info) != kVirtualOk) continue;
    if (!filter.empty() && info.OwnerId.find(filter) == std::string::npos) continue;
    total += info.Kind == TVirtualPortKind::Both ? 2 : 1;
  }
  return total > 1 ? total / 2 : total;
}

}  // namespace korvane
