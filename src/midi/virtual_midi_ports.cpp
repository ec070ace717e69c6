/*
 * Lists, opens and runs the ports of a virtual MIDI bus. An output connects in DoOpen and sends
 * through the stored Handle. An input only looks up its port in DoOpen; Start connects it, stores
 * the Handle and resumes the receive object. Messages then come either from the bus through
 * Received or from the object's own thread in Execute, and both ways end in Dispatch, which calls
 * the direct handlers. Handle and the terminated flag are atomic because the receiving side reads
 * them while Stop changes them.
 */
#include "midi/virtual_midi_ports.h"

#include <array>
#include <utility>

#include "midi/virtual_midi_errors.h"

namespace korvane {

namespace {

constexpr std::string_view kNotOwnerCharacters = "\"'*/:<>?\\";

const std::string& PlainName(const TVirtualBusPortInfo& info, bool isInput) {
  return isInput ? info.ReadName : info.WriteName;
}

// One port object is made ahead and tried on id after id. Only a port with a display name moves
// into the list and is replaced, so skipped ids need no new object.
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
    // The cast keeps bytes above 127 positive, so they pass the test, while spaces and control
    // characters do not. "My App*" becomes "MyApp".
    const auto code = static_cast<unsigned char>(c);
    if (code > 32 && kNotOwnerCharacters.find(c) == std::string_view::npos) out += c;
  }
  return out;
}

// An input named "To Synth" shows as "Synth Virtual In". A name that already has the ending keeps
// it undoubled.
std::string VirtualDisplayName(std::string_view plainName, bool isInput) {
  if (plainName.empty()) return {};
  const std::string_view lead = isInput ? "To " : "From ";
  const std::string_view tail = isInput ? "Virtual In" : "Virtual Out";
  if (plainName.starts_with(lead)) plainName.remove_prefix(lead.size());
  std::string name(plainName);
  if (!name.ends_with(tail)) name.append(" ").append(tail);
  return name;
}

// An empty filter accepts any owner; otherwise it need only occur somewhere in the owner id, with
// matching case.
bool AcceptsVirtualPort(const TVirtualBus& bus, const TVirtualBusPortInfo& info, bool isInput,
                        std::string_view ownerFilter) {
  if (bus.Version() < kVirtualBusMinimumVersion) return false;
  if (!(isInput ? HasReadSide(info.Kind) : HasWriteSide(info.Kind))) return false;
  return ownerFilter.empty() || info.OwnerId.find(ownerFilter) != std::string::npos;
}

std::string AcceptedVirtualDisplayName(TVirtualBus& bus, int32_t id, bool isInput,
                                       std::string_view ownerFilter) {
  TVirtualBusPortInfo info;
  if (bus.PortInfo(id, info) != kVirtualOk) return {};
  if (!AcceptsVirtualPort(bus, info, isInput, ownerFilter)) return {};
  return VirtualDisplayName(PlainName(info, isInput), isInput);
}

// Output.

void TVMidiOutput::DoOpen() {
  TVirtualBusPortInfo info;
  if (const int code = Bus().PortInfo(DeviceID, info)) throw EVMIDIError(code);
  if (!AcceptsVirtualPort(Bus(), info, false, OwnerFilter())) return;
  TVirtualBusHandle handle = 0;
  if (const int code = Bus().Connect(info, handle))
    throw EVMIDIError(code, "Error opening virtual MIDI OUT device \"" + DisplayName() + "\":");
  Handle.store(handle);
}

void TVMidiOutput::DoClose() {
  if (Bus().Disconnect(Handle.load()) == kVirtualOk) Handle.store(0);
}

// Packs the bytes with the status lowest and cuts the data bytes to 7 bits: 0x90, 60, 100 gives
// 0x643C90.
bool TVMidiOutput::SendShort(uint8_t status, uint8_t data1, uint8_t data2) {
  return SendShortMsg(status + (data1 & 0x7Fu) * 0x100u + (data2 & 0x7Fu) * 0x10000u);
}

bool TVMidiOutput::SendShortMsg(uint32_t message) {
  return Bus().SendShort(Handle.load(), message) == kVirtualOk;
}

bool TVMidiOutput::SendLong(const uint8_t* data, int32_t length) {
  // A negative length would turn into a huge size_t in the cast below.
  if (length < 0) return false;
  return Bus().SendLong(Handle.load(), {data, static_cast<size_t>(length)}) == kVirtualOk;
}

// Sends in one piece, so the wait procedure is not called and the result is all or nothing.
int32_t TVMidiOutput::SendLongInChunks(const uint8_t* data, int32_t length, const TWaitProc&) {
  return SendLong(data, length) ? length : 0;
}

// Receive thread.

TVMidiInputThread::TVMidiInputThread(TVMidiInput& port) : port_(port) {}

TVMidiInputThread::~TVMidiInputThread() {
  // Terminate comes first, since join returns only when Execute has left its loop. When the bus
  // delivered by itself, there is no thread to join.
  Terminate();
  if (thread_.joinable()) thread_.join();
}

void TVMidiInputThread::Resume() {
  if (resumed_) return;
  resumed_ = true;
  // When the bus takes over delivery it calls Received, and no thread is started.
  if (port_.Bus().DeliverTo(port_.Handle.load(), *this)) return;
  thread_ = std::thread([this] { Execute(); });
}

void TVMidiInputThread::Received(const TVirtualReceiveRecord& record) {
  if (!terminated_.load()) port_.Dispatch(record);
}

void TVMidiInputThread::Execute() {
  std::array<uint8_t, kVirtualReceiveCapacity> buffer;
  TVirtualReceiveRecord record;
  while (!terminated_.load()) {
    // Set again for each round, because Receive writes its result into this same record.
    record.Buffer = buffer.data();
    record.Capacity = kVirtualReceiveCapacity;
    const TVirtualBusHandle handle = port_.Handle.load();
    if (handle == 0) break;
    const int result = port_.Bus().Receive(handle, record);
    if (result == kVirtualOk) {
      // Receive may have waited while Terminate ran; a message that arrives then is dropped.
      if (!terminated_.load()) port_.Dispatch(record);
    } else if (result != kVirtualNoMoreData) {
      // Only "no more data" comes after the bus waited for a message; retrying any other
      // failure at once would spin.
      std::this_thread::sleep_for(kFailurePause);
    }
  }
  finished_.store(true);
}

// Input.

void TVMidiInput::DoOpen() {
  // Cleared first, so that a raise below leaves no old port info behind. Nothing connects here;
  // the info found is kept for Start.
  PortInfo.reset();
  TVirtualBusPortInfo info;
  if (const int code = Bus().PortInfo(DeviceID, info)) throw EVMIDIError(code);
  if (!AcceptsVirtualPort(Bus(), info, true, OwnerFilter()))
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
  if (const int code = Bus().Connect(*PortInfo, handle))
    throw EVMIDIError(code, "Error opening virtual MIDI IN device \"" + DisplayName() + "\":");
  // Must be stored before Resume, because Execute ends as soon as it loads a zero handle. A failed
  // Connect raises before this, so started_ stays false.
  Handle.store(handle);
  started_ = true;
  thread_->Resume();
}

void TVMidiInput::Stop() {
  if (thread_) {
    thread_->Terminate();
    // Destroying the object here would join its thread before Disconnect below has run. Parking it
    // leaves the join to the next clear of stopped_.
    stopped_.push_back(std::move(thread_));
  }
  started_ = false;
  // The exchange takes the handle out before disconnecting, so a receive loop that loads it from
  // now on gets 0 and ends.
  Bus().Disconnect(Handle.exchange(0));
}

// Runs on the receiving side, not the main thread's Start or Stop. Execute reuses its buffer for
// the next message, so a long handler must copy the bytes it wants to keep.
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

// Gives the plain names of the bus, without the display ending, and skips ports whose name on that
// side is empty.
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

// An owner that is empty, or is left empty by the sanitizing, matches every port, since an empty
// string is found in any id. Neither version nor direction is checked.
std::vector<TVirtualBusPortInfo> OwnedVirtualPorts(TVirtualBus& bus, std::string_view owner) {
  const std::string filter = SanitizeOwnerText(owner);
  std::vector<TVirtualBusPortInfo> ports;
  const int count = bus.PortCount();
  for (int id = 0; id < count; ++id) {
    TVirtualBusPortInfo info;
    if (bus.PortInfo(id, info) == kVirtualOk && info.OwnerId.find(filter) != std::string::npos)
      ports.push_back(std::move(info));
  }
  return ports;
}

int CountVirtualPorts(TVirtualBus& bus, std::string_view owner) {
  int total = 0;
  // A port with both sides adds 2 and any other adds 1, then the sum is halved: two ports with
  // both sides give 4 and so 2, while a sum of 1 stays 1.
  for (const TVirtualBusPortInfo& info : OwnedVirtualPorts(bus, owner))
    total += info.Kind == TVirtualPortKind::Both ? 2 : 1;
  return total > 1 ? total / 2 : total;
}

}  // namespace korvane
