/*
 * Keeps a virtual bus wholly in memory, with PeerSend and PeerReceive playing the other program.
 * What SendLong pushes into a port's FromProgram is taken by PeerReceive, and what PeerSend pushes
 * into ToProgram is taken by Receive. mutex_ guards the port list and the connections, but is
 * released before a queue is used, so a waiting Receive does not hold up other calls. Ports are
 * shared pointers, which keeps one alive for a call that still uses it after it was disconnected
 * or removed.
 */
#include "platform/loopback/in_process_virtual_bus.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/midi_message_bytes.h"
#include "platform/midi_message_ring.h"
#include "platform/virtual_receive_queue.h"

namespace korvane {

// ToProgram carries other programs' sends to the read side, FromProgram the program's writes
// to the write side.
struct TInProcessVirtualBus::TBusPort {
  explicit TBusPort(TVirtualBusPortInfo info) : Info(std::move(info)) {}
  TVirtualBusPortInfo Info;
  TVirtualReceiveQueue ToProgram;
  TMidiMessageRing FromProgram{1024, kVirtualReceiveCapacity};
};

TInProcessVirtualBus::TInProcessVirtualBus(
    std::vector<TVirtualBusPortInfo> ports,
    std::function<void(const std::vector<TVirtualBusPortInfo>&)> onPortsChanged,
    std::chrono::milliseconds receiveWait)
    : onPortsChanged_(std::move(onPortsChanged)), receiveWait_(receiveWait) {
  // The first ports are taken as they are, without CheckNewVirtualPort and without a call of
  // onPortsChanged_.
  for (auto& info : ports)
    ports_.push_back(std::make_shared<TBusPort>(std::move(info)));
}

TInProcessVirtualBus::~TInProcessVirtualBus() = default;

int TInProcessVirtualBus::PortCount() {
  std::lock_guard lock(mutex_);
  return static_cast<int>(ports_.size());
}

int TInProcessVirtualBus::PortInfo(int port, TVirtualBusPortInfo& info) {
  std::lock_guard lock(mutex_);
  if (port < 0 || port >= static_cast<int>(ports_.size())) return kVirtualNoSuchPort;
  info = ports_[port]->Info;
  return kVirtualOk;
}

// Reading the failure also clears it, so one set code fails one call of AddPort, RemovePort or
// Connect; 0 means no failure. Those callers hold mutex_.
int TInProcessVirtualBus::TakeFailure() {
  return std::exchange(failNext_, 0);
}

// Runs while AddPort or RemovePort holds mutex_, so a slow callback holds up the bus's other
// calls. A std::exception from it means that the change was not accepted, and the caller undoes
// it.
bool TInProcessVirtualBus::PortsChanged() {
  if (!onPortsChanged_) return true;
  std::vector<TVirtualBusPortInfo> list;
  for (const auto& port : ports_)
    list.push_back(port->Info);
  try {
    onPortsChanged_(list);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int TInProcessVirtualBus::AddPort(const TVirtualBusPortInfo& info) {
  std::lock_guard lock(mutex_);
  if (const int failure = TakeFailure()) return failure;
  if (const int problem = CheckNewVirtualPort(
          info, std::ranges::any_of(
                    ports_, [&](const auto& port) { return port->Info.OwnerId == info.OwnerId; })))
    return problem;
  // Added before the callback, which is given the list as it will be; popped again if the callback
  // fails.
  ports_.push_back(std::make_shared<TBusPort>(info));
  if (PortsChanged()) return kVirtualOk;
  ports_.pop_back();
  return kVirtualIoError;
}

int TInProcessVirtualBus::RemovePort(const TVirtualBusPortInfo& info) {
  std::lock_guard lock(mutex_);
  if (const int failure = TakeFailure()) return failure;
  const auto found =
      std::ranges::find_if(ports_, [&](const auto& port) { return port->Info == info; });
  if (found == ports_.end()) return kVirtualNoSuchPort;
  // Connections share the port's pointer, so comparing pointers finds those of this very port.
  if (std::ranges::any_of(connections_, [&](const auto& entry) { return entry.second == *found; }))
    return kVirtualStillConnected;
  // Kept as an index because erase invalidates the iterator; a refused removal puts the port back
  // at the same place.
  const auto position = found - ports_.begin();
  auto removed = std::move(*found);
  ports_.erase(found);
  if (PortsChanged()) return kVirtualOk;
  ports_.insert(ports_.begin() + position, std::move(removed));
  return kVirtualIoError;
}

int TInProcessVirtualBus::Connect(const TVirtualBusPortInfo& info, TVirtualBusHandle& handle) {
  std::lock_guard lock(mutex_);
  if (const int failure = TakeFailure()) return failure;
  const auto found =
      std::ranges::find_if(ports_, [&](const auto& port) { return port->Info == info; });
  if (found == ports_.end()) return kVirtualNoSuchPort;
  // A port takes any number of connections here, and they share its two queues.
  handle = nextHandle_++;
  connections_.emplace(handle, *found);
  return kVirtualOk;
}

int TInProcessVirtualBus::Disconnect(TVirtualBusHandle handle) {
  std::shared_ptr<TBusPort> port;
  {
    std::lock_guard lock(mutex_);
    const auto found = connections_.find(handle);
    if (found == connections_.end()) return kVirtualInvalidHandle;
    // Taking over the connection's share keeps the port alive for the Wake below, which comes
    // after the lock is released.
    port = std::move(found->second);
    connections_.erase(found);
  }
  // A receiver of this handle stops waiting now rather than at its time-out.
  port->ToProgram.Wake();
  return kVirtualOk;
}

// Returns a share of the port rather than a reference, so the caller can go on without mutex_
// while another thread disconnects or removes it.
std::shared_ptr<TInProcessVirtualBus::TBusPort> TInProcessVirtualBus::Find(
    TVirtualBusHandle handle) const {
  std::lock_guard lock(mutex_);
  const auto found = connections_.find(handle);
  return found == connections_.end() ? nullptr : found->second;
}

// The message is checked before the handle, so a bad message on a closed handle gives
// kVirtualInvalidParameter. The unpacked bytes then take the same way as a long message.
int TInProcessVirtualBus::SendShort(TVirtualBusHandle handle, uint32_t message) {
  const TShortBytes bytes = UnpackShortMessage(message);
  if (bytes.Size == 0) return kVirtualInvalidParameter;
  return SendLong(handle, std::span(bytes.Bytes.data(), bytes.Size));
}

int TInProcessVirtualBus::SendLong(TVirtualBusHandle handle, std::span<const uint8_t> data) {
  const auto port = Find(handle);
  if (!port) return kVirtualInvalidHandle;
  if (!HasWriteSide(port->Info.Kind)) return kVirtualNotForOutput;
  if (data.empty() || data.size() > static_cast<size_t>(kVirtualReceiveCapacity))
    return kVirtualInvalidParameter;
  return port->FromProgram.Push(data) ? kVirtualOk : kVirtualNoResources;
}

int TInProcessVirtualBus::Receive(TVirtualBusHandle handle, TVirtualReceiveRecord& record) {
  // Counts calls with an invalid handle too.
  ++receiveCalls_;
  const auto port = Find(handle);
  if (!port) return kVirtualInvalidHandle;
  if (!HasReadSide(port->Info.Kind)) return kVirtualNotForInput;
  // Waits up to receiveWait_ without the lock; the local share keeps the queue alive meanwhile.
  return port->ToProgram.Take(record, receiveWait_);
}

int TInProcessVirtualBus::InstallBusDriver(std::string_view) {
  installed_ = true;
  return kVirtualOk;
}

// Matches only ports that have the side asked for, by that side's name. When several ports share a
// name, the first in the list is found.
std::shared_ptr<TInProcessVirtualBus::TBusPort> TInProcessVirtualBus::FindByName(
    std::string_view name, bool writeSide) const {
  std::lock_guard lock(mutex_);
  for (const auto& port : ports_) {
    if (writeSide ? HasWriteSide(port->Info.Kind) && port->Info.WriteName == name
                  : HasReadSide(port->Info.Kind) && port->Info.ReadName == name)
      return port;
  }
  return nullptr;
}

// Needs no open connection: the bytes go to the port's queue either way. False means that no port
// has the name or that the queue did not take them.
bool TInProcessVirtualBus::PeerSend(std::string_view readName, std::span<const uint8_t> bytes) {
  const auto port = FindByName(readName, false);
  return port && port->ToProgram.Push(bytes);
}

std::optional<std::vector<uint8_t>> TInProcessVirtualBus::PeerReceive(std::string_view writeName) {
  const auto port = FindByName(writeName, true);
  if (!port) return std::nullopt;
  // Size and removal are two calls, the first to make a buffer that fits, so only one thread at a
  // time may take messages from a port this way. An empty ring gives the same empty result as an
  // unknown name.
  const auto size = port->FromProgram.FrontSize();
  if (!size) return std::nullopt;
  std::vector<uint8_t> bytes(*size);
  port->FromProgram.PopFront(bytes.data());
  return bytes;
}

size_t TInProcessVirtualBus::ConnectionCount() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

}  // namespace korvane
