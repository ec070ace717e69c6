/*
 * Holds what ports share whatever their back end: binding to a device, opening and closing around
 * the virtual DoOpen and DoClose, and filtering of received messages. Open and Close also keep a
 * list of open port names per direction, which the feedback test reads, so derived classes should
 * be closed through Close and not through DoClose alone.
 */
#include "midi/midi_port_base.h"

#include "midi/midi_errors.h"
#include "midi/open_port_names.h"

namespace korvane {

namespace {

constexpr uint32_t kActiveSensing = 0xFE;
constexpr uint32_t kTimingClock = 0xF8;

}  // namespace

void TMidiDeviceBase::SetDeviceID(int32_t id) {
  if (id >= -1 && id < DeviceCount()) {
    DeviceID = id;
    GetDeviceNames(id, InterfaceName, Name);
  } else {
    DeviceID = kNoDevice;
    Name.clear();
    InterfaceName.clear();
  }
}

std::string TMidiDeviceBase::DisplayName() const {
  if (InstanceNumber < 2) return Name;
  return Name + " (" + std::to_string(InstanceNumber) + ")";
}

void TMidiDeviceBase::Open() {
  if (DeviceID == kNoDevice || IsOpen()) return;
  const std::string name = DisplayName();
  // Looks in the list of the opposite direction: an output is refused when an input of the same
  // loopback name is open, and the reverse.
  if (CheckFeedback && IsLoopbackDeviceName(name) && OpenPortNames(!IsOutput()).Contains(name)) {
    throw EVirtualMIDIFeedback("Opening \"" + name + "\" would create a virtual feedback loop !");
  }
  DoOpen();
  // Comes after DoOpen, so an open that throws leaves no name behind.
  OpenPortNames(IsOutput()).Add(name);
}

// Only a port that was open takes its name out of the list: a closed twin of an open port (an
// enumerated device object being freed, say) must not hide the open one from the feedback test.
void TMidiDeviceBase::Close() {
  if (!IsOpen()) return;
  DoClose();
  OpenPortNames(IsOutput()).Remove(DisplayName());
}

void TMidiDeviceBase::Assign(const TMidiDeviceBase& source) {
  DeviceID = source.DeviceID;
  Name = source.Name;
  InterfaceName = source.InterfaceName;
  InstanceNumber = source.InstanceNumber;
  CheckFeedback = source.CheckFeedback;
}

bool TMidiOutputBase::SendShort(uint8_t status, uint8_t data1, uint8_t data2) {
  // Note on 0x90 with data 60 and 100 becomes 0x643C90: the status lowest, then 0x3C, then 0x64.
  return SendShortMsg(status + data1 * 0x100u + data2 * 0x10000u);
}

void TMidiInputBase::Assign(const TMidiDeviceBase& source) {
  TMidiDeviceBase::Assign(source);
  // A source that is not an input supplies only the binding and naming copied above.
  if (const auto* input = dynamic_cast<const TMidiInputBase*>(&source)) {
    shortHandler_ = input->shortHandler_;
    longHandler_ = input->longHandler_;
    SetReceiveActiveSensing(input->GetReceiveActiveSensing());
    SetReceiveClock(input->GetReceiveClock());
  }
}

void TMidiInputBase::DeliverShort(const TShortHandler& handler, uint32_t message) {
  // The whole word is compared, so a message with any data bits set passes this filter.
  if (message == kActiveSensing && !GetReceiveActiveSensing()) return;
  if (message == kTimingClock && !GetReceiveClock()) return;
  if (!handler) return;
  // What the handler puts into this flag is dropped on return.
  bool handled = false;
  handler(*this, message, handled);
}

void TMidiInputBase::DeliverLong(const TLongHandler& handler, const uint8_t* data, int32_t length) {
  if (!handler) return;
  bool handled = false;
  handler(*this, data, length, handled);
}

}  // namespace korvane
