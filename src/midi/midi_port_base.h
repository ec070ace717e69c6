#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korvane {

class TMMMidiDev;

// A MIDI IN or MIDI OUT port that can be opened, used and closed. Ports are created and owned
// by the MIDI manager's entries; nothing else opens them. Binding, opening and closing run on
// the main thread.
class TMidiDeviceBase {
 public:
  // The device ID of a port bound to no device.
  static constexpr int32_t kNoDevice = 30000;

  TMidiDeviceBase() = default;
  // Derived classes close in their own destructor, while their part still exists.
  virtual ~TMidiDeviceBase() = default;
  TMidiDeviceBase(const TMidiDeviceBase&) = delete;
  TMidiDeviceBase& operator=(const TMidiDeviceBase&) = delete;

  // Binds to a device of this class's system and reads its names; IDs 0 to DeviceCount() - 1
  // and -1 are taken, anything else unbinds (kNoDevice, empty names). Opens or closes nothing.
  void SetDeviceID(int32_t id);
  // Name, with " (N)" behind it from the second instance of a name on.
  std::string DisplayName() const;

  // Does nothing while unbound or open. Runs the feedback test when CheckFeedback is set; raises
  // EVirtualMIDIFeedback, or the class's open error.
  void Open();
  void Close();
  virtual bool IsOpen() const = 0;
  // Main thread: closes an open port whose device no longer reaches it (the back end reports
  // that); the manager's rescan calls it and opens the port again when the device is present.
  virtual void CloseIfDriverClosed() {}

  virtual bool IsOutput() const = 0;
  virtual int32_t DeviceCount() const = 0;
  virtual std::unique_ptr<TMidiDeviceBase> Clone() const = 0;
  // Copies the binding and naming; never the open state, PortIndex or Owner.
  virtual void Assign(const TMidiDeviceBase& source);
  virtual std::string GetKindName() const = 0;

  int32_t DeviceID = kNoDevice;
  std::string Name;
  // A path that identifies the hardware, when the system reports one; empty otherwise.
  std::string InterfaceName;
  // Number among ports of equal Name, set by the manager's naming.
  int32_t InstanceNumber = 0;
  bool CheckFeedback = true;
  // Index of the owning entry; read by the MIDI input thread, so set it only while closed.
  int32_t PortIndex = 0;
  TMMMidiDev* Owner = nullptr;

 protected:
  virtual void GetDeviceNames(int32_t id, std::string& interfaceName, std::string& name) = 0;
  // Opens at the system level; raises on failure.
  virtual void DoOpen() = 0;
  // Closes at the system level; called only while open.
  virtual void DoClose() = 0;
};

// An output port. Sends run on any thread, also while the main thread closes the port, and
// never allocate or wait: a send to a closed port gives false.
class TMidiOutputBase : public TMidiDeviceBase {
 public:
  // Called between the pieces of SendLongInChunks; clearing `proceed` stops the transfer.
  using TWaitProc = std::function<void(TMidiOutputBase& port, bool& proceed)>;

  bool IsOutput() const final { return true; }

  // True when the port took the message. Data bytes are not masked.
  virtual bool SendShort(uint8_t status, uint8_t data1, uint8_t data2);
  // Status in bits 0-7, data bytes in bits 8-15 and 16-23.
  virtual bool SendShortMsg(uint32_t message) = 0;
  virtual bool SendLong(const uint8_t* data, int32_t length) = 0;
  // Main thread: sends in pieces of at most 1000 bytes with `wait` between them; stops when a
  // piece is refused. Returns the number of bytes the port took.
  virtual int32_t SendLongInChunks(const uint8_t* data, int32_t length, const TWaitProc& wait) = 0;
};

// An input port. Its handlers run on the MIDI input thread, one message at a time: they must
// not allocate, wait for the main thread, or take a lock the main thread may hold for long.
class TMidiInputBase : public TMidiDeviceBase {
 public:
  // `handled` comes in false.
  using TShortHandler =
      std::function<void(TMidiInputBase& sender, uint32_t message, bool& handled)>;
  // The bytes are valid only during the call; `length` may be 0.
  using TLongHandler = std::function<void(TMidiInputBase& sender, const uint8_t* data,
                                          int32_t length, bool& handled)>;

  bool IsOutput() const final { return false; }
  void Assign(const TMidiDeviceBase& source) override;

  // Taken at the next Open; set them while the port is closed.
  void SetDirectShortHandler(TShortHandler handler) { shortHandler_ = std::move(handler); }
  const TShortHandler& GetDirectShortHandler() const { return shortHandler_; }
  void SetDirectLongHandler(TLongHandler handler) { longHandler_ = std::move(handler); }
  const TLongHandler& GetDirectLongHandler() const { return longHandler_; }

  // Whether the single-byte messages 0xFE (Active Sensing; default off) and 0xF8 (Timing Clock;
  // default on) reach the short handler. Any thread, at any time.
  bool GetReceiveActiveSensing() const { return receiveActiveSensing_.load(); }
  bool GetReceiveClock() const { return receiveClock_.load(); }
  void SetReceiveActiveSensing(bool on) { receiveActiveSensing_.store(on); }
  void SetReceiveClock(bool on) { receiveClock_.store(on); }

  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool IsStarted() const = 0;

 protected:
  // MIDI input thread: hands a received message to the handler unless the receive settings
  // filter it out.
  void DeliverShort(const TShortHandler& handler, uint32_t message);
  void DeliverLong(const TLongHandler& handler, const uint8_t* data, int32_t length);

 private:
  TShortHandler shortHandler_;
  TLongHandler longHandler_;
  std::atomic<bool> receiveActiveSensing_{false};
  std::atomic<bool> receiveClock_{true};
};

}  // namespace korvane
