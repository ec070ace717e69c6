#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace korvane {

// A sequencer port's address; Port is -1 where a whole client is meant.
struct TAlsaAddress {
  int Client = -1;
  int Port = -1;
  bool operator==(const TAlsaAddress&) const = default;
};

// The address at the end of a port name as the library lists it ("Synth:Port 1 24:0"); none
// when the name does not end in one.
std::optional<TAlsaAddress> AlsaAddressOf(std::string_view listedName);

// What the sequencer's announce port reports. For the subscription kinds, Address is the
// sending port and Other the receiving one.
enum class TAlsaAnnounceKind {
  ClientStart,
  ClientExit,
  ClientChange,
  PortStart,
  PortExit,
  PortChange,
  PortSubscribed,
  PortUnsubscribed,
};

struct TAlsaAnnounce {
  TAlsaAnnounceKind Kind;
  TAlsaAddress Address;
  TAlsaAddress Other;
};

// What the announcements mean for the program's connections. A connection watches the
// address of its device from the time it opens: the device port or its client going away, or
// a link of that port being undone, marks the connection lost, so that the rescan reopens it,
// also when a device of the same name is back before the rescan looks (a new port has a new
// address). An unsubscription of another program's link to the device marks it too; reopening
// such a connection costs a close and an open, nothing more.
//
// Threads: Take runs on the watch thread, Watch on the main thread, and the lost flags are
// read on the main thread; the book's lock is held only for short list work.
class TAlsaAnnounceBook {
 public:
  using TLostFlag = std::shared_ptr<const std::atomic<bool>>;

  // Whether the devices may have changed, so that the device-change handler should run.
  bool Take(const TAlsaAnnounce& event);
  // The flag that turns true once the device at `device` is lost. It stays valid as long as
  // the caller keeps it; the book forgets flags nobody keeps.
  TLostFlag Watch(TAlsaAddress device);

 private:
  struct TWatch {
    TAlsaAddress Device;
    std::weak_ptr<std::atomic<bool>> Lost;
  };
  void MarkLost(const TAlsaAddress& address, bool wholeClient);

  std::mutex mutex_;
  std::vector<TWatch> watches_;
};

}  // namespace korvane
