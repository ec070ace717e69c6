#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/virtual_bus.h"

namespace korvane {

// A virtual MIDI bus inside this process, for tests. The Peer functions play the other
// programs: they send to a port's read side and take what the program wrote to a write side.
class TInProcessVirtualBus final : public TVirtualBus {
 public:
  // `onPortsChanged` is told the whole port list after every add and remove (to keep it in a
  // file; when it throws, the change is undone and fails with kVirtualIoError); `receiveWait`
  // is how long Receive waits for a message.
  explicit TInProcessVirtualBus(
      std::vector<TVirtualBusPortInfo> ports = {},
      std::function<void(const std::vector<TVirtualBusPortInfo>&)> onPortsChanged = {},
      std::chrono::milliseconds receiveWait = std::chrono::milliseconds(50));
  ~TInProcessVirtualBus() override;

  uint32_t Version() const override { return version_; }
  int PortCount() override;
  int PortInfo(int port, TVirtualBusPortInfo& info) override;
  int AddPort(const TVirtualBusPortInfo& info) override;
  int RemovePort(const TVirtualBusPortInfo& info) override;
  int Connect(const TVirtualBusPortInfo& info, TVirtualBusHandle& handle) override;
  int Disconnect(TVirtualBusHandle handle) override;
  int SendShort(TVirtualBusHandle handle, uint32_t message) override;
  int SendLong(TVirtualBusHandle handle, std::span<const uint8_t> data) override;
  int Receive(TVirtualBusHandle handle, TVirtualReceiveRecord& record) override;
  bool IsInstalled() override { return installed_; }
  int InstallBusDriver(std::string_view installationFile) override;

  void SetVersion(uint32_t version) { version_ = version; }
  void SetInstalled(bool installed) { installed_ = installed; }
  // The code the next AddPort, RemovePort or Connect fails with instead of doing its work.
  void FailNext(int code) { failNext_ = code; }

  // Another program sends to the read side named `readName`; false when there is none or
  // it is full.
  bool PeerSend(std::string_view readName, std::span<const uint8_t> bytes);
  // The oldest message the program wrote to the write side named `writeName`.
  std::optional<std::vector<uint8_t>> PeerReceive(std::string_view writeName);
  // Connections currently open.
  size_t ConnectionCount() const;
  // Receive calls so far.
  size_t ReceiveCalls() const { return receiveCalls_.load(); }

 private:
  struct TBusPort;
  std::shared_ptr<TBusPort> Find(TVirtualBusHandle handle) const;
  std::shared_ptr<TBusPort> FindByName(std::string_view name, bool writeSide) const;
  int TakeFailure();
  bool PortsChanged();

  mutable std::mutex mutex_;  // held briefly, never while waiting for a message
  std::vector<std::shared_ptr<TBusPort>> ports_;
  std::map<TVirtualBusHandle, std::shared_ptr<TBusPort>> connections_;
  TVirtualBusHandle nextHandle_ = 1;
  std::function<void(const std::vector<TVirtualBusPortInfo>&)> onPortsChanged_;
  std::chrono::milliseconds receiveWait_;
  uint32_t version_ = kVirtualBusMinimumVersion;
  bool installed_ = true;
  int failNext_ = 0;
  std::atomic<size_t> receiveCalls_{0};
};

}  // namespace korvane
