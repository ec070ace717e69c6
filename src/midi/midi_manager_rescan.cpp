#include <algorithm>

#include "midi/device_naming.h"
#include "midi/midi_manager.h"
#include "midi/virtual_port_source.h"

namespace korvane {

namespace {

enum : size_t { kVirtualPass = 0, kSystemPass = 1 };
enum : size_t { kInputs = 0, kOutputs = 1 };

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Binds an entry's port to the device that now carries its name, naming included.
void Rebind(TMidiDeviceBase& port, const TMidiDeviceBase& device) {
  port.SetDeviceID(device.DeviceID);
  port.Name = device.Name;
  port.InterfaceName = device.InterfaceName;
  port.InstanceNumber = device.InstanceNumber;
}

}  // namespace

void TMidiManager::Rescan(bool force, bool startTimer) {
  scanned_ = true;
  bool changed = false;
  try {
    TMidiInputList inputs;
    TMidiOutputList outputs;
    std::vector<std::string> ownVirtualInputs;
    std::vector<std::string> ownVirtualOutputs;
    if (virtualPorts_ != nullptr) {
      virtualPorts_->EnumerateInputs(virtualOwner_, inputs);
      virtualPorts_->EnumerateOutputs(virtualOwner_, outputs);
      ownVirtualInputs = virtualPorts_->PortNames(true, virtualOwner_);
      ownVirtualOutputs = virtualPorts_->PortNames(false, virtualOwner_);
    }
    NameDevices(inputs, outputs);
    Reconcile(inputs_, inputs, true, true, force, lastNames_[kVirtualPass][kInputs], {}, changed);
    Reconcile(outputs_, outputs, false, true, force, lastNames_[kVirtualPass][kOutputs], {},
              changed);

    system_.ScanDevices();
    EnumerateInputs(system_, inputs);
    EnumerateOutputs(system_, outputs);
    NameDevices(inputs, outputs);
    // This program's virtual outputs are inputs to everyone else, and the other way round.
    Reconcile(inputs_, inputs, true, false, force, lastNames_[kSystemPass][kInputs],
              ownVirtualOutputs, changed);
    Reconcile(outputs_, outputs, false, false, force, lastNames_[kSystemPass][kOutputs],
              ownVirtualInputs, changed);

    CloseLostPorts(inputs_, true);
    CloseLostPorts(outputs_, false);
    SettleEntries(inputs_, true, changed);
    SettleEntries(outputs_, false, changed);

    if (startTimer && rescanTimer_) {
      rescanTimer_->Stop();
      rescanTimer_->Start(kRescanDelayMs, [this] { Rescan(true, false); });
    }
    if (changed) ResolveAliases();
    thru_.Reclaim();
  } catch (...) {
    if (changed) listeners_.Notify(*this);
    throw;
  }
  if (changed) listeners_.Notify(*this);
}

// A listing is reconciled when forced or when its display names changed since the last time.
// (Comparing only the counts would leave ports bound to the indexes of the old listing when
// one device replaced another, and open the wrong device.)
template <class TEntryList, class TDeviceList>
void TMidiManager::Reconcile(TEntryList& entries, TDeviceList& devices, bool isInput,
                             bool virtualPass, bool force, std::vector<std::string>& lastNames,
                             const std::vector<std::string>& skipNames, bool& changed) {
  std::vector<std::string> names;
  names.reserve(devices.size());
  for (const auto& device : devices)
    names.push_back(device->DisplayName());

  const size_t count = entries.Count();
  if (!force && names == lastNames) {
    for (size_t i = 0; i < count; ++i) {
      TMMMidiDev& entry = *entries.Get(i);
      if (entry.IsVirtual == virtualPass) entry.Seen = entry.Present.load();
    }
    return;
  }
  lastNames = names;
  for (size_t i = 0; i < count; ++i) {
    TMMMidiDev& entry = *entries.Get(i);
    if (entry.IsVirtual == virtualPass) entry.Seen = false;
  }

  for (size_t k = 0; k < devices.size(); ++k) {
    if (!virtualPass && Contains(skipNames, NormalizeDeviceName(names[k]))) continue;
    const int index = FindOrAddEntry(names[k], isInput, true, virtualPass);
    if (index < 0) continue;
    TMMMidiDev& entry = *GetEntry(index, isInput);
    if (!entry.Present) {
      entry.Present = true;
      const TMidiDeviceBase& port = entry.GetPort();
      if (port.DeviceID == TMidiDeviceBase::kNoDevice &&
          port.GetKindName() != devices[k]->GetKindName()) {
        entry.AttachPort(std::move(devices[k]));
      }
      changed = true;
    }
    TMidiDeviceBase& port = entry.GetPort();
    if (devices[k] && devices[k]->DeviceID != port.DeviceID) {
      Rebind(port, *devices[k]);
      if (port.IsOpen() && port.InstanceNumber > 0) {
        // Another device of the same name may own this number now: open it afresh.
        port.Close();
        entry.PendingOpen = true;
      }
    }
    entry.Seen = true;
  }
}

// Open ports of listed devices that no longer reach them (the device went away and came back
// before this rescan, under the same name) close and stay pending, so that they open again
// below. Devices that are not listed are closed as unplugged.
template <class TEntryList>
void TMidiManager::CloseLostPorts(TEntryList& entries, bool isInput) {
  for (size_t i = 0; i < entries.Count(); ++i) {
    TMMMidiDev& entry = *entries.Get(i);
    TMidiDeviceBase& port = entry.GetPort();
    if (!entry.Seen || !port.IsOpen()) continue;
    port.CloseIfDriverClosed();
    if (port.IsOpen()) continue;
    entry.PendingOpen = true;
    Log(static_cast<int32_t>(i), isInput,
        "Closed MIDI " + std::string(isInput ? "IN" : "OUT") + ": " + entry.Name);
  }
}

// Entries that the rescan did not see are gone: close and unbind them, keeping them pending so
// that they reopen when the device returns. Present pending ones open.
template <class TEntryList>
void TMidiManager::SettleEntries(TEntryList& entries, bool isInput, bool& changed) {
  for (size_t i = 0; i < entries.Count(); ++i) {
    TMMMidiDev& entry = *entries.Get(i);
    const int index = static_cast<int>(i);
    if (!entry.Seen && entry.Present) {
      entry.Present = false;
      changed = true;
    }
    if (entry.Present) {
      if (entry.PendingOpen && !entry.GetPort().IsOpen()) {
        // A device that refuses is tried again at every rescan, and reported once.
        retrying_ = true;
        OpenPort(index, isInput, false);
        retrying_ = false;
      }
    } else {
      if (entry.GetPort().IsOpen()) {
        ClosePort(index, isInput, false);
        entry.PendingOpen = true;
      }
      entry.GetPort().SetDeviceID(TMidiDeviceBase::kNoDevice);
    }
  }
}

}  // namespace korvane
