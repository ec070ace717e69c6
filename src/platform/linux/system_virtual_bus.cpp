/*
 * Keeps the bus ports with their sides in the system, and a table of connection slots that other
 * threads use without a lock. Sends and receives go through a TUse, which counts the caller in its
 * slot before it looks at the handle; Disconnect and ReopenSides clear the handle first and then
 * wait for that count to reach zero. Arriving messages go the other way, from a read side's
 * handlers through Arrived to the port's receiver or queue. ports_ and serial_ have no lock, so
 * calls that list, change, connect or reopen ports must not overlap.
 */
#include "platform/linux/system_virtual_bus.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

#include "platform/midi_message_bytes.h"
#include "platform/virtual_bus_port_list.h"

namespace korvane {

namespace {

// A handle is a serial number of 24 bits above the slot's index.
constexpr uint32_t kSerialShift = 8;
constexpr uint32_t kMaxSerial = 0xFFFFFF;
static_assert(TSystemVirtualBus::kMaxConnections == 1u << kSerialShift);

// Yields in a loop rather than blocking, so what is counted must be sure to end without help from
// the waiting thread.
void WaitUntilZero(const std::atomic<int>& count) {
  while (count.load(std::memory_order_seq_cst) != 0)
    std::this_thread::yield();
}

// A send to a bus port without its write side: one that has none, or one whose side waits for
// the system to come back.
int WriteMissing(const TVirtualBusPortInfo& info) {
  return HasWriteSide(info.Kind) ? kVirtualNoResources : kVirtualNotForOutput;
}

}  // namespace

// Held by pointer in ports_, because the read side's handlers keep a reference to the port and a
// growing vector must not move it.
struct TSystemVirtualBus::TBusPort {
  explicit TBusPort(TVirtualBusPortInfo info) : Info(std::move(info)) {}
  const TVirtualBusPortInfo Info;
  bool Reading = false;  // main thread: a connection reads the read side
  std::atomic<TVirtualBusReceiver*> Receiver{nullptr};
  std::atomic<int> Delivering{0};  // input thread calls in progress
  TVirtualReceiveQueue Queue;
  // What the last making of the sides gave.
  int Opened = kVirtualOk;
  TSides Sides;  // last, so that the input thread is done with the port before the rest goes
};

// A caller's use of a connection; Port() is null when the handle is not (or no longer) open.
class TSystemVirtualBus::TUse {
 public:
  TUse(TSystemVirtualBus& bus, TVirtualBusHandle handle)
      : slot_(bus.slots_[handle % kMaxConnections]) {
    // Counting comes before reading Handle, and both are sequentially consistent. So either this
    // caller sees the cleared handle, or the thread that cleared it sees the count and waits.
    slot_.Users.fetch_add(1, std::memory_order_seq_cst);
    if (handle != 0 && slot_.Handle.load(std::memory_order_seq_cst) == handle)
      port_ = slot_.Port.load(std::memory_order_seq_cst);
  }
  ~TUse() { slot_.Users.fetch_sub(1, std::memory_order_seq_cst); }
  TUse(const TUse&) = delete;
  TUse& operator=(const TUse&) = delete;

  TBusPort* Port() const { return port_; }

 private:
  TSlot& slot_;
  TBusPort* port_ = nullptr;
};

TSystemVirtualBus::TSystemVirtualBus(std::string portListFile)
    : portListFile_(std::move(portListFile)) {}

TSystemVirtualBus::~TSystemVirtualBus() {
  // Members are destroyed in reverse order, which would end slots_ before ports_; this closes the
  // ports while the slots still exist.
  ports_.clear();
}

void TSystemVirtualBus::OpenListedPorts() {
  if (portListFile_.empty()) return;
  for (auto& info : LoadVirtualBusPortList(portListFile_)) {
    ports_.push_back(std::make_unique<TBusPort>(std::move(info)));
    // The result is not checked here: it stays in Opened, where Connect looks at it.
    OpenPort(*ports_.back());
  }
}

void TSystemVirtualBus::ReopenSides() {
  for (const auto& owned : ports_) {
    TBusPort& port = *owned;
    // The port's connections are hidden as Disconnect hides one, until no caller uses them.
    std::vector<std::pair<TSlot*, TVirtualBusHandle>> hidden;
    for (TSlot& slot : slots_) {
      const TVirtualBusHandle handle = slot.Handle.load(std::memory_order_seq_cst);
      if (handle == 0 || slot.Port.load(std::memory_order_seq_cst) != &port) continue;
      slot.Handle.store(0, std::memory_order_seq_cst);
      hidden.emplace_back(&slot, handle);
    }
    // A Receive in progress keeps its count until its wait ends, so this can take about as long as
    // kReceiveWait.
    for (const auto& [slot, handle] : hidden)
      WaitUntilZero(slot->Users);
    // No sender can hold the old write side any more. The old sides go before new ones are made,
    // and no receiver call is left running when OpenPort begins.
    port.Sides = {};
    WaitUntilZero(port.Delivering);
    OpenPort(port);
    // A new read side is opened stopped, so it is started again for a connection that was reading.
    // The port's Receiver was not touched and gets the messages as before.
    if (port.Reading && port.Sides.Read) port.Sides.Read->Start();
    for (const auto& [slot, handle] : hidden)
      slot->Handle.store(handle, std::memory_order_seq_cst);
  }
}

int TSystemVirtualBus::OpenPort(TBusPort& port) {
  TMidiInputHandlers handlers;
  handlers.Short = [&port](uint32_t message) {
    TVirtualReceiveRecord record;
    record.Kind = 1;
    record.Short = message;
    Arrived(port, record);
  };
  handlers.Long = [&port](std::span<const uint8_t> data) {
    TVirtualReceiveRecord record;
    record.Kind = 2;
    // Receivers only read the bytes; the record's pointer is not const for Receive's sake.
    record.Buffer = const_cast<uint8_t*>(data.data());
    record.Length = static_cast<int32_t>(data.size());
    Arrived(port, record);
  };
  port.Opened = OpenSides(port.Info, std::move(handlers), port.Sides);
  return port.Opened;
}

// Runs on the input thread. The call is counted before Receiver is read, so once Disconnect has
// cleared Receiver and seen Delivering at zero, the old receiver is no longer in use.
void TSystemVirtualBus::Arrived(TBusPort& port, const TVirtualReceiveRecord& record) {
  port.Delivering.fetch_add(1, std::memory_order_seq_cst);
  if (TVirtualBusReceiver* receiver = port.Receiver.load(std::memory_order_seq_cst)) {
    receiver->Received(record);
  } else if (record.Kind == 1) {
    // The queue holds plain bytes, so a packed short message is unpacked before it is stored.
    const TShortBytes bytes = UnpackShortMessage(record.Short);
    port.Queue.Push({bytes.Bytes.data(), bytes.Size});
  } else {
    port.Queue.Push({record.Buffer, static_cast<size_t>(record.Length)});
  }
  port.Delivering.fetch_sub(1, std::memory_order_seq_cst);
}

// Writes the whole list anew. An exception becomes false, on which AddPort and RemovePort undo
// their change; without a file name there is nothing to write and the change stands.
bool TSystemVirtualBus::Save() const {
  if (portListFile_.empty()) return true;
  std::vector<TVirtualBusPortInfo> list;
  for (const auto& port : ports_)
    list.push_back(port->Info);
  try {
    SaveVirtualBusPortList(portListFile_, list);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int TSystemVirtualBus::PortInfo(int port, TVirtualBusPortInfo& info) {
  if (port < 0 || port >= PortCount()) return kVirtualNoSuchPort;
  info = ports_[port]->Info;
  return kVirtualOk;
}

int TSystemVirtualBus::AddPort(const TVirtualBusPortInfo& info) {
  if (const int problem = CheckNewVirtualPort(
          info, std::ranges::any_of(
                    ports_, [&](const auto& port) { return port->Info.OwnerId == info.OwnerId; })))
    return problem;
  auto port = std::make_unique<TBusPort>(info);
  // A system out of reach makes the sides when it is back (ReopenSides).
  if (const int code = OpenPort(*port); code != kVirtualOk && code != kVirtualBusConnectError)
    return code;
  // Save writes what ports_ holds, so the port must be in the list first. If writing fails, taking
  // it out again also closes its sides.
  ports_.push_back(std::move(port));
  if (Save()) return kVirtualOk;
  ports_.pop_back();
  return kVirtualIoError;
}

int TSystemVirtualBus::RemovePort(const TVirtualBusPortInfo& info) {
  const auto found =
      std::ranges::find_if(ports_, [&](const auto& port) { return port->Info == info; });
  if (found == ports_.end()) return kVirtualNoSuchPort;
  // Disconnect leaves Port as it was, so a slot counts as connected only while its Handle is not
  // zero.
  if (std::ranges::any_of(slots_, [&](const TSlot& slot) {
        return slot.Handle.load() != 0 && slot.Port.load() == found->get();
      }))
    return kVirtualStillConnected;
  // The index is kept because erase makes the iterator invalid. The port itself is moved aside
  // with its sides open, so that a failed save can put it back in its old place.
  const auto position = found - ports_.begin();
  auto removed = std::move(*found);
  ports_.erase(found);
  if (Save()) return kVirtualOk;  // the port's sides close with `removed`
  ports_.insert(ports_.begin() + position, std::move(removed));
  return kVirtualIoError;
}

int TSystemVirtualBus::Connect(const TVirtualBusPortInfo& info, TVirtualBusHandle& handle) {
  const auto found =
      std::ranges::find_if(ports_, [&](const auto& port) { return port->Info == info; });
  if (found == ports_.end()) return kVirtualNoSuchPort;
  TBusPort& port = **found;
  if (!port.Sides.Write && !port.Sides.Read && port.Opened != kVirtualBusConnectError)
    return kVirtualBusConnectError;
  // Reading is set only for kinds with a read side, so a port that only writes can have several
  // connections at once.
  if (port.Reading) return kVirtualAlreadyConnected;
  const auto slot = std::ranges::find_if(
      slots_, [](const TSlot& slot) { return slot.Handle.load(std::memory_order_seq_cst) == 0; });
  if (slot == slots_.end()) return kVirtualNoResources;
  // The serial runs from 1 to kMaxSerial and then starts again at 1. It is never 0, so no handle
  // is 0, the value that marks a free slot.
  serial_ = serial_ % kMaxSerial + 1;
  // Serial 5 in slot 3 gives 5 * 256 + 3 = 1283, and 1283 % 256 finds slot 3 again. The next use
  // of the slot has another serial, so the old handle no longer matches.
  handle = serial_ << kSerialShift | static_cast<uint32_t>(slot - slots_.begin());
  // Port is stored before Handle, so a caller that sees the new handle also finds its port.
  slot->Port.store(&port, std::memory_order_seq_cst);
  slot->Handle.store(handle, std::memory_order_seq_cst);
  if (HasReadSide(port.Info.Kind)) {
    port.Reading = true;
    // Drops what an earlier connection left unread, before Start lets new messages in.
    port.Queue.Clear();
    if (port.Sides.Read) port.Sides.Read->Start();
  }
  return kVirtualOk;
}

// Must not be called from the connection's own receiver: that call is counted in Delivering, and
// the wait for zero would never end.
int TSystemVirtualBus::Disconnect(TVirtualBusHandle handle) {
  TSlot& slot = slots_[handle % kMaxConnections];
  if (handle == 0 || slot.Handle.load(std::memory_order_seq_cst) != handle)
    return kVirtualInvalidHandle;
  TBusPort& port = *slot.Port.load(std::memory_order_seq_cst);
  // New callers fail from here on; those already counted are waited for at the end.
  slot.Handle.store(0, std::memory_order_seq_cst);
  if (HasReadSide(port.Info.Kind)) {
    if (port.Sides.Read) port.Sides.Read->Stop();
    port.Receiver.store(nullptr, std::memory_order_seq_cst);
    port.Reading = false;
    // Ends the wait of a Receive on this handle, which would otherwise hold its count in Users
    // until its time-out.
    port.Queue.Wake();
    WaitUntilZero(port.Delivering);
  }
  WaitUntilZero(slot.Users);
  return kVirtualOk;
}

int TSystemVirtualBus::SendShort(TVirtualBusHandle handle, uint32_t message) {
  if (UnpackShortMessage(message).Size == 0) return kVirtualInvalidParameter;
  const TUse use(*this, handle);
  if (!use.Port()) return kVirtualInvalidHandle;
  // The pointer is good only while `use` lives, since ReopenSides waits for the slot's count
  // before it drops the side.
  TMidiOutputConnection* write = use.Port()->Sides.Write.get();
  if (!write) return WriteMissing(use.Port()->Info);
  return write->SendShort(message) ? kVirtualOk : kVirtualNoResources;
}

int TSystemVirtualBus::SendLong(TVirtualBusHandle handle, std::span<const uint8_t> data) {
  if (data.empty() || data.size() > static_cast<size_t>(kVirtualReceiveCapacity))
    return kVirtualInvalidParameter;
  const TUse use(*this, handle);
  if (!use.Port()) return kVirtualInvalidHandle;
  TMidiOutputConnection* write = use.Port()->Sides.Write.get();
  if (!write) return WriteMissing(use.Port()->Info);
  return write->SendLong(data) ? kVirtualOk : kVirtualNoResources;
}

int TSystemVirtualBus::Receive(TVirtualBusHandle handle, TVirtualReceiveRecord& record) {
  const TUse use(*this, handle);
  if (!use.Port()) return kVirtualInvalidHandle;
  if (!HasReadSide(use.Port()->Info.Kind)) return kVirtualNotForInput;
  return use.Port()->Queue.Take(record, kReceiveWait);
}

// Only the receiver's address is kept, so the receiver must live until Disconnect returns. It
// replaces the queue for messages that arrive from now on.
bool TSystemVirtualBus::DeliverTo(TVirtualBusHandle handle, TVirtualBusReceiver& receiver) {
  const TUse use(*this, handle);
  if (!use.Port() || !HasReadSide(use.Port()->Info.Kind)) return false;
  use.Port()->Receiver.store(&receiver, std::memory_order_seq_cst);
  return true;
}

}  // namespace korvane
