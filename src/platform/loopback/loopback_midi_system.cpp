/*
 * Keeps MIDI devices in memory: outputs store what is sent to them and inputs pass injected
 * messages to their open connection. The device lists live in a core behind one mutex, while each
 * connection holds its own device by shared pointer and so outlives a removal. A send passes the
 * connection's gate, gets a stamp from a counter shared by all outputs and lands in the device's
 * ring, which TakeSent and TakeAllSent empty. An injection finds the input under the mutex, takes
 * a pass from its gate and then runs the handlers with the mutex released.
 */
#include "platform/loopback/loopback_midi_system.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/midi_message_bytes.h"
#include "platform/midi_message_ring.h"
#include "platform/midi_send_gate.h"

namespace korvane {

namespace {

constexpr size_t kSentCells = 8192;

class TLoopbackInput;

struct TInputDevice {
  explicit TInputDevice(std::string_view name) : Name(name) {}
  const std::string Name;
  // Does not own the connection. OpenInput sets it and Close, which the connection's destructor
  // also runs, clears it, so it never points to a destroyed connection.
  TLoopbackInput* Open = nullptr;  // under the core's mutex
  std::mutex Delivering;           // one injection at a time
};

// Every message sent is stamped with the system's next send number, so that the outputs'
// messages can be read back in the order they were sent across outputs.
using TSendStamp = uint64_t;
using TSendCounter = std::atomic<TSendStamp>;

struct TOutputDevice {
  TOutputDevice(std::string_view name, std::shared_ptr<TSendCounter> counter)
      : Name(name), Counter(std::move(counter)) {}
  const std::string Name;
  const std::shared_ptr<TSendCounter> Counter;
  std::atomic<bool> Present{true};
  // An entry is the 8-byte stamp followed by the message, so the limit is 32768 + 8 = 32776 bytes
  // and a message of full length still fits.
  TMidiMessageRing Sent{kSentCells, TLoopbackMidiSystem::kMaxLongMessage + sizeof(TSendStamp)};
  std::mutex Reading;  // the ring has one consumer at a time

  bool Push(std::span<const uint8_t> bytes) {
    // The number is drawn before the ring is tried, so a refused message leaves a gap. Only the
    // order of the stamps matters, and for that a relaxed atomic increment is enough.
    const TSendStamp stamp = Counter->fetch_add(1, std::memory_order_relaxed);
    return Sent.Push({reinterpret_cast<const uint8_t*>(&stamp), sizeof stamp}, bytes);
  }

  // Hands each unread message to `take` with its stamp, oldest first.
  template <class TTake>
  void Drain(TTake take) {
    // Held until the ring is empty, also while `take` runs, so `take` must not drain the same
    // device. A 3-byte message comes out as 11 bytes, of which the first 8 are the stamp and are
    // cut off.
    std::lock_guard reading(Reading);
    while (const auto size = Sent.FrontSize()) {
      std::vector<uint8_t> message(*size);
      Sent.PopFront(message.data());
      TSendStamp stamp = 0;
      std::memcpy(&stamp, message.data(), sizeof stamp);
      message.erase(message.begin(), message.begin() + sizeof stamp);
      take(stamp, std::move(message));
    }
  }
};

template <class TDevice>
std::shared_ptr<TDevice> FindDevice(const std::vector<std::shared_ptr<TDevice>>& devices,
                                    std::string_view name) {
  const auto found = std::find_if(devices.begin(), devices.end(),
                                  [name](const auto& device) { return device->Name == name; });
  return found == devices.end() ? nullptr : *found;
}

template <class TDevice>
std::vector<std::string> NamesOf(const std::vector<std::shared_ptr<TDevice>>& devices) {
  std::vector<std::string> names;
  names.reserve(devices.size());
  for (const auto& device : devices)
    names.push_back(device->Name);
  return names;
}

}  // namespace

// Input connections share ownership of the core, so they can still lock the mutex in Close or
// DeviceLost after the system is gone. The mutex guards both lists and each input's Open pointer.
struct TLoopbackMidiSystem::TCore {
  std::mutex Mutex;
  std::vector<std::shared_ptr<TInputDevice>> Inputs;
  std::vector<std::shared_ptr<TOutputDevice>> Outputs;
  const std::shared_ptr<TSendCounter> SendCounter = std::make_shared<TSendCounter>(0);

  TMidiDeviceListing Listing() {
    std::lock_guard lock(Mutex);
    return {NamesOf(Inputs), NamesOf(Outputs)};
  }
};

namespace {

class TLoopbackInput final : public TMidiInputConnection {
 public:
  TLoopbackInput(std::shared_ptr<TLoopbackMidiSystem::TCore> core,
                 std::shared_ptr<TInputDevice> device, TMidiInputHandlers handlers)
      : core_(std::move(core)), device_(std::move(device)), handlers_(std::move(handlers)) {}
  ~TLoopbackInput() override { Close(); }

  void Start() override { started_.store(true, std::memory_order_release); }
  void Stop() override { started_.store(false, std::memory_order_release); }
  bool IsStarted() const override { return started_.load(std::memory_order_acquire); }
  // A device removed and added again under its name is another device.
  bool DeviceLost() const override {
    std::lock_guard lock(core_->Mutex);
    return FindDevice(core_->Inputs, device_->Name) != device_;
  }

  void Close() override {
    {
      // Detaching comes first, so that no new injection can find this connection; closing the gate
      // then waits for those that already hold a pass. That wait is outside the mutex, because a
      // running handler may itself call something that locks it.
      std::lock_guard lock(core_->Mutex);
      // Close can run twice, by hand and from the destructor. In between, another connection may
      // have opened the device, and that one must stay attached.
      if (device_->Open == this) device_->Open = nullptr;
    }
    gate_.Close();
  }

  TSendGate& Gate() { return gate_; }
  const TMidiInputHandlers& Handlers() const { return handlers_; }

 private:
  std::shared_ptr<TLoopbackMidiSystem::TCore> core_;
  std::shared_ptr<TInputDevice> device_;
  const TMidiInputHandlers handlers_;
  std::atomic<bool> started_{false};
  TSendGate gate_;
};

class TLoopbackOutput final : public TMidiOutputConnection {
 public:
  explicit TLoopbackOutput(std::shared_ptr<TOutputDevice> device) : device_(std::move(device)) {}
  ~TLoopbackOutput() override { Close(); }

  bool SendShort(uint32_t message) override {
    // A message that unpacks to no bytes is refused. The rest goes through SendLong, so short and
    // long messages meet the same gate and device checks.
    const TShortBytes bytes = UnpackShortMessage(message);
    return bytes.Size > 0 && SendLong({bytes.Bytes.data(), bytes.Size});
  }

  bool SendLong(std::span<const uint8_t> data) override {
    // The pass is held until the push is done, so the gate covers the whole send. The result is
    // false for a closed connection, a removed device or a message the ring refuses.
    const TSendGate::TPass pass(gate_);
    return pass && device_->Present.load(std::memory_order_acquire) && device_->Push(data);
  }

  size_t MaxLongMessage() const override { return device_->Sent.MaxMessage() - sizeof(TSendStamp); }
  bool DeviceLost() const override { return !device_->Present.load(std::memory_order_acquire); }
  void Close() override { gate_.Close(); }

 private:
  std::shared_ptr<TOutputDevice> device_;
  TSendGate gate_;
};

// Calls `deliver` with the handlers of the open, started connection to the input `name`.
template <class TDeliver>
bool DeliverToInput(TLoopbackMidiSystem::TCore& core, std::string_view name, TDeliver deliver) {
  // Declared before the pass and the delivery lock, so it is destroyed after them: the device and
  // its Delivering mutex survive even when RemoveDevice drops the device from the list during the
  // delivery.
  std::shared_ptr<TInputDevice> device;
  TLoopbackInput* input = nullptr;
  std::optional<TSendGate::TPass> pass;
  {
    std::lock_guard lock(core.Mutex);
    device = FindDevice(core.Inputs, name);
    if (!device || !device->Open) return false;
    input = device->Open;
    // Taken under the mutex, so that a Close that has detached the input waits for it.
    pass.emplace(input->Gate());
  }
  if (!*pass) return false;
  std::lock_guard delivering(device->Delivering);
  // Checked only after waiting for earlier injections, so a Stop made during that wait still holds
  // this message back.
  if (!input->IsStarted()) return false;
  deliver(input->Handlers());
  return true;
}

}  // namespace

TLoopbackMidiSystem::TLoopbackMidiSystem() : core_(std::make_shared<TCore>()) {
  // Has to follow the creation of the core, since the scan reads the core's lists. It records an
  // empty listing, so devices added later count as a change for PollDevices.
  ScanDevices();
}

TLoopbackMidiSystem::~TLoopbackMidiSystem() = default;

bool TLoopbackMidiSystem::AddDevice(TMidiDirection direction, std::string_view name) {
  std::lock_guard lock(core_->Mutex);
  if (direction == TMidiDirection::Input) {
    // Names are unique within a direction only; an input and an output may share one.
    if (FindDevice(core_->Inputs, name)) return false;
    core_->Inputs.push_back(std::make_shared<TInputDevice>(name));
  } else {
    if (FindDevice(core_->Outputs, name)) return false;
    core_->Outputs.push_back(std::make_shared<TOutputDevice>(name, core_->SendCounter));
  }
  return true;
}

bool TLoopbackMidiSystem::RemoveDevice(TMidiDirection direction, std::string_view name) {
  const auto named = [name](const auto& device) { return device->Name == name; };
  std::lock_guard lock(core_->Mutex);
  if (direction == TMidiDirection::Input) return std::erase_if(core_->Inputs, named) > 0;
  const auto device = FindDevice(core_->Outputs, name);
  if (!device) return false;
  // Open outputs hold the device itself and do not search the list, so this flag is how they learn
  // of the removal. Inputs need none, because their DeviceLost looks the device up again.
  device->Present.store(false, std::memory_order_release);
  std::erase(core_->Outputs, device);
  return true;
}

bool TLoopbackMidiSystem::InjectShort(std::string_view input, uint32_t message) {
  return DeliverToInput(*core_, input, [message](const TMidiInputHandlers& handlers) {
    // A connection without a short-message handler still counts as having taken the message, and
    // the result is true.
    if (handlers.Short) handlers.Short(message);
  });
}

bool TLoopbackMidiSystem::Inject(std::string_view input, std::span<const uint8_t> bytes) {
  return DeliverToInput(*core_, input, [bytes](const TMidiInputHandlers& handlers) {
    DeliverMessage(handlers, bytes);
  });
}

std::vector<std::vector<uint8_t>> TLoopbackMidiSystem::TakeSent(std::string_view output) {
  std::shared_ptr<TOutputDevice> device;
  {
    // Locked for the lookup only, so that reading a long backlog does not hold up other devices.
    // An unknown or removed output gives an empty result.
    std::lock_guard lock(core_->Mutex);
    device = FindDevice(core_->Outputs, output);
  }
  std::vector<std::vector<uint8_t>> sent;
  if (device) {
    device->Drain(
        [&sent](TSendStamp, std::vector<uint8_t> message) { sent.push_back(std::move(message)); });
  }
  return sent;
}

// Sends that overlapped in time have no order of their own; any order of their stamps is one
// in which they could have been sent.
std::vector<TLoopbackMidiSystem::TSentMessage> TLoopbackMidiSystem::TakeAllSent() {
  std::vector<std::shared_ptr<TOutputDevice>> outputs;
  {
    std::lock_guard lock(core_->Mutex);
    outputs = core_->Outputs;
  }
  // The outputs are drained one after the other and then merged by stamp. If A holds stamps 0 and
  // 2 and B holds 1, they arrive as 0, 2, 1 and are returned as A, B, A.
  std::vector<std::pair<TSendStamp, TSentMessage>> stamped;
  for (const auto& device : outputs) {
    device->Drain([&stamped, &device](TSendStamp stamp, std::vector<uint8_t> message) {
      stamped.emplace_back(stamp, TSentMessage{device->Name, std::move(message)});
    });
  }
  std::ranges::sort(stamped, {}, [](const auto& entry) { return entry.first; });
  std::vector<TSentMessage> sent;
  sent.reserve(stamped.size());
  for (auto& entry : stamped)
    sent.push_back(std::move(entry.second));
  return sent;
}

TMidiDeviceListing TLoopbackMidiSystem::ListDevices() const {
  return core_->Listing();
}

std::unique_ptr<TMidiInputConnection> TLoopbackMidiSystem::OpenInput(int index,
                                                                     TMidiInputHandlers handlers) {
  // The index belongs to the last scan, not to the current list, so it is turned into a name
  // first. With A and B scanned and A removed since, index 1 still opens B. An index out of range
  // gives an empty name and ends as NoSuchDevice.
  const std::string name = Listing().Name(TMidiDirection::Input, index);
  std::lock_guard lock(core_->Mutex);
  const auto device = name.empty() ? nullptr : FindDevice(core_->Inputs, name);
  if (!device) {
    throw EMidiSystemError(TMidiSystemErrorCode::NoSuchDevice, "The device is not present.");
  }
  if (device->Open) {
    throw EMidiSystemError(TMidiSystemErrorCode::InUse, "The device is already open.");
  }
  auto input = std::make_unique<TLoopbackInput>(core_, device, std::move(handlers));
  // An input has one connection at a time, which this pointer marks; the check above and this
  // store share one lock, so two callers cannot both open it.
  device->Open = input.get();
  return input;
}

std::unique_ptr<TMidiOutputConnection> TLoopbackMidiSystem::OpenOutput(int index) {
  const std::string name = Listing().Name(TMidiDirection::Output, index);
  std::lock_guard lock(core_->Mutex);
  const auto device = name.empty() ? nullptr : FindDevice(core_->Outputs, name);
  if (!device) {
    throw EMidiSystemError(TMidiSystemErrorCode::NoSuchDevice, "The device is not present.");
  }
  // Outputs keep no record of their connections, so several may be open on one device at once and
  // share its ring.
  return std::make_unique<TLoopbackOutput>(device);
}

}  // namespace korvane
