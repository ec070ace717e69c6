#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi_system.h"
#include "platform/virtual_bus.h"
#include "platform/virtual_receive_queue.h"

namespace korvane {

// A virtual MIDI bus whose ports are MIDI ports of this program in the system's MIDI layer,
// where other programs see them while the program runs: the write side an output port, the
// read side an input port, both named by the back end after the bus port's names. The list of
// bus ports is kept in a file, and its ports are made again when the next bus starts.
//
// Messages for a read side reach the receiver given by DeliverTo on the back end's input
// thread (the JACK process callback, RtMidi's input thread), the same path that the ports of
// the MIDI system take; without a receiver, they wait for Receive.
class TSystemVirtualBus : public TVirtualBus {
 public:
  // The most connections open at one time.
  static constexpr size_t kMaxConnections = 256;
  // How long Receive waits for a message.
  static constexpr std::chrono::milliseconds kReceiveWait{50};

  ~TSystemVirtualBus() override;
  TSystemVirtualBus(const TSystemVirtualBus&) = delete;
  TSystemVirtualBus& operator=(const TSystemVirtualBus&) = delete;

  uint32_t Version() const override { return kVirtualBusMinimumVersion; }
  int PortCount() override { return static_cast<int>(ports_.size()); }
  int PortInfo(int port, TVirtualBusPortInfo& info) override;
  // Fails with kVirtualIoError, and adds or removes nothing, when the list file cannot be
  // written. A port added while the system is out of reach gets its sides when it is back.
  int AddPort(const TVirtualBusPortInfo& info) override;
  int RemovePort(const TVirtualBusPortInfo& info) override;
  // A read side takes one connection at a time (kVirtualAlreadyConnected).
  int Connect(const TVirtualBusPortInfo& info, TVirtualBusHandle& handle) override;
  // Returns once no send, Receive or receiver call of the connection is running.
  int Disconnect(TVirtualBusHandle handle) override;
  int SendShort(TVirtualBusHandle handle, uint32_t message) override;
  int SendLong(TVirtualBusHandle handle, std::span<const uint8_t> data) override;
  int Receive(TVirtualBusHandle handle, TVirtualReceiveRecord& record) override;
  bool DeliverTo(TVirtualBusHandle handle, TVirtualBusReceiver& receiver) override;
  // The bus comes with the program: there is nothing to install.
  bool IsInstalled() override { return true; }
  int InstallBusDriver(std::string_view) override { return kVirtualOk; }

 protected:
  // The system's ports of one bus port; a side the bus port lacks stays empty.
  struct TSides {
    std::unique_ptr<TMidiOutputConnection> Write;
    // Opened stopped; started while a connection reads it.
    std::unique_ptr<TMidiInputConnection> Read;
  };

  // An empty file name keeps the list nowhere.
  explicit TSystemVirtualBus(std::string portListFile);
  // Makes the system's ports of the listed bus ports; derived constructors call it last. A
  // port whose sides cannot be made stays listed and refuses connections, unless the system
  // was out of reach (kVirtualBusConnectError): then it takes connections and gets its sides
  // from ReopenSides.
  void OpenListedPorts();
  // Main thread: makes every bus port's sides afresh, for a system that lost its server (the
  // sides then go) or reached one again. The ports' connections stay; sends and receives on
  // them fail while their port changes.
  void ReopenSides();

 private:
  // Makes the system's ports of a bus port, the read side passing what arrives to `handlers`:
  // kVirtualOk, kVirtualBusConnectError while the system cannot be reached, or the code AddPort
  // fails with.
  virtual int OpenSides(const TVirtualBusPortInfo& info, TMidiInputHandlers handlers,
                        TSides& sides) = 0;

  struct TBusPort;
  // A connection's place. A caller on any thread counts itself in Users before it reads
  // Handle, so that Disconnect, which clears Handle and then waits for Users to drop to 0,
  // never frees what a caller still uses.
  struct TSlot {
    std::atomic<TVirtualBusHandle> Handle{0};
    std::atomic<TBusPort*> Port{nullptr};
    std::atomic<int> Users{0};
  };
  class TUse;

  int OpenPort(TBusPort& port);
  static void Arrived(TBusPort& port, const TVirtualReceiveRecord& record);
  bool Save() const;

  const std::string portListFile_;
  std::vector<std::unique_ptr<TBusPort>> ports_;
  std::array<TSlot, kMaxConnections> slots_;
  uint32_t serial_ = 0;
};

}  // namespace korvane
