#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvane {

// The virtual MIDI bus: ports that other MIDI programs on this computer see and use, owned by
// an owner ID. A virtual port of this program is a pair of bus ports, one it writes to and one
// it reads from. Every operation returns a TVirtualBusError code, 0 on success.
//
// Threads: listing, adding, removing, connecting and disconnecting run on the main thread.
// SendShort and SendLong may be called from any thread, concurrently, and allocate nothing.
// Receive is called by one thread per connection; it allocates nothing. A bus whose messages
// arrive on an input thread of its own can instead hand them over there (DeliverTo).

enum TVirtualBusError : int {
  kVirtualOk = 0,
  kVirtualInvalidParameter = 1,
  kVirtualAlreadyExists = 2,
  kVirtualNoSuchPort = 3,
  kVirtualStillConnected = 4,
  kVirtualInvalidHandle = 5,
  kVirtualNotForOutput = 6,
  kVirtualNotForInput = 7,
  kVirtualNoResources = 8,
  kVirtualIoError = 9,
  kVirtualNoMoreData = 10,
  kVirtualAlreadyConnected = 11,
  kVirtualNotConnected = 12,
  kVirtualBusConnectError = 13,
  kVirtualBusInstallError = 14,
  kVirtualBusRemoveError = 15,
  kVirtualBufferTooSmall = 16,
  kVirtualVersionMismatch = 18,
};

// The oldest bus version whose ports the program uses.
constexpr uint32_t kVirtualBusMinimumVersion = 0x1001;
// The receive buffer of one receiving thread; also the longest message the bus carries.
constexpr int32_t kVirtualReceiveCapacity = 15360;

enum class TVirtualPortKind : int32_t { Write = 1, Read = 2, Both = 3 };

constexpr bool HasWriteSide(TVirtualPortKind kind) {
  return kind == TVirtualPortKind::Write || kind == TVirtualPortKind::Both;
}
constexpr bool HasReadSide(TVirtualPortKind kind) {
  return kind == TVirtualPortKind::Read || kind == TVirtualPortKind::Both;
}

// One bus port. The write side is the one the program writes to (other programs read from
// it); the read side the one it reads from. A side the port lacks has an empty name.
struct TVirtualBusPortInfo {
  TVirtualPortKind Kind = TVirtualPortKind::Write;
  std::string OwnerId;
  std::string WriteName;
  std::string ReadName;

  bool operator==(const TVirtualBusPortInfo&) const = default;
};

// Filled by Receive: Kind 1 is a short message in Short (packed, status in bits 0-7), any
// other kind a long message of Length bytes in Buffer. The caller sets Buffer and Capacity
// before every call.
struct TVirtualReceiveRecord {
  int32_t Kind = 0;
  uint32_t Short = 0;
  uint8_t* Buffer = nullptr;
  int32_t Length = 0;
  int32_t Capacity = 0;
};

// A connection to one bus port; 0 is no connection.
using TVirtualBusHandle = uint32_t;

// Whether a bus port may be added beside ports that already have the owner ID or not: 0, or
// the code AddPort refuses it with.
inline int CheckNewVirtualPort(const TVirtualBusPortInfo& info, bool ownerIdTaken) {
  const int kind = static_cast<int>(info.Kind);
  if (kind < 1 || kind > 3 || (HasWriteSide(info.Kind) && info.WriteName.empty()) ||
      (HasReadSide(info.Kind) && info.ReadName.empty()))
    return kVirtualInvalidParameter;
  return ownerIdTaken ? kVirtualAlreadyExists : kVirtualOk;
}

// Takes the messages of a read-side connection on the bus's input thread (JACK's process
// thread, say), one at a time, with the record filled as by Receive; the bytes of a long
// message are valid only during the call. Must not allocate, wait for the main thread or take
// a lock the main thread may hold for long.
class TVirtualBusReceiver {
 public:
  virtual void Received(const TVirtualReceiveRecord& record) = 0;

 protected:
  ~TVirtualBusReceiver() = default;
};

class TVirtualBus {
 public:
  virtual ~TVirtualBus() = default;

  virtual uint32_t Version() const = 0;
  virtual int PortCount() = 0;
  // Bus ports are numbered 0 to PortCount() - 1.
  virtual int PortInfo(int port, TVirtualBusPortInfo& info) = 0;
  // The port is kept until removed, also across runs of the program.
  virtual int AddPort(const TVirtualBusPortInfo& info) = 0;
  virtual int RemovePort(const TVirtualBusPortInfo& info) = 0;
  virtual int Connect(const TVirtualBusPortInfo& info, TVirtualBusHandle& handle) = 0;
  virtual int Disconnect(TVirtualBusHandle handle) = 0;
  virtual int SendShort(TVirtualBusHandle handle, uint32_t message) = 0;
  virtual int SendLong(TVirtualBusHandle handle, std::span<const uint8_t> data) = 0;
  // Waits a short while for a message on a read-side connection: 0 with the record filled,
  // kVirtualNoMoreData when none came in that time, another code on failure. Never spins.
  virtual int Receive(TVirtualBusHandle handle, TVirtualReceiveRecord& record) = 0;
  // Main thread. Where messages arrive on an input thread of the bus, hands those of the
  // read-side connection to `receiver` there from now until Disconnect, which returns once no
  // call is running; Receive then gets none. False when the bus has no such thread (use Receive).
  virtual bool DeliverTo(TVirtualBusHandle, TVirtualBusReceiver&) { return false; }
  virtual bool IsInstalled() = 0;
  virtual int InstallBusDriver(std::string_view installationFile) = 0;
};

}  // namespace korvane
