#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/midi_device_listing.h"
#include "platform/midi_system.h"

namespace korvane {

// MIDI devices inside the program: named inputs into which messages are injected and named
// outputs whose messages are read back. For tests, replays and users without a MIDI system.
class TLoopbackMidiSystem final : public TListedMidiSystem {
 public:
  // The longest message an output takes; an output keeps up to 8192 cells of 24 bytes unread.
  static constexpr size_t kMaxLongMessage = 32768;

  TLoopbackMidiSystem();
  ~TLoopbackMidiSystem() override;
  TLoopbackMidiSystem(const TLoopbackMidiSystem&) = delete;
  TLoopbackMidiSystem& operator=(const TLoopbackMidiSystem&) = delete;

  // Any thread. Devices appear in the listing of the next ScanDevices. False when a device of
  // that direction and name exists.
  bool AddDevice(TMidiDirection direction, std::string_view name);
  // Any thread. A removed device cannot be opened, injected into or read back; connections
  // to it stay valid, reach nothing and report their device lost, also once a device of the
  // same name is added again (a replugged device). False when there is no such device.
  bool RemoveDevice(TMidiDirection direction, std::string_view name);

  // Any thread, which acts as the input device's MIDI input thread: hands the message at once
  // to the handlers of the open and started connection to `input` (Inject sorts raw bytes into
  // short and long messages). Injections into one input from several threads are delivered
  // one after the other. True when a connection took the message.
  bool InjectShort(std::string_view input, uint32_t message);
  bool Inject(std::string_view input, std::span<const uint8_t> bytes);

  // Any thread. The messages sent to `output` since the last call, oldest first, as bytes.
  std::vector<std::vector<uint8_t>> TakeSent(std::string_view output);

  struct TSentMessage {
    std::string Output;
    std::vector<uint8_t> Bytes;
  };
  // Any thread. The messages sent to every output since the last call, in the order they were
  // sent across the outputs.
  std::vector<TSentMessage> TakeAllSent();

  std::string_view BackendName() const override { return "loopback"; }
  std::unique_ptr<TMidiInputConnection> OpenInput(int index, TMidiInputHandlers handlers) override;
  std::unique_ptr<TMidiOutputConnection> OpenOutput(int index) override;

  struct TCore;

 private:
  TMidiDeviceListing ListDevices() const override;

  std::shared_ptr<TCore> core_;
};

}  // namespace korvane
