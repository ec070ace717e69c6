/*
 * Keeps a named MIDI entry joined to one port object while devices come and go. Both constructors
 * attach a placeholder, so the accessors can dereference port_ without a test. AttachPort replaces
 * the port in a fixed order: the direction's Prepare first, then the swap, then Published, and
 * only then the closing of the old port. Loading and saving turn the entry's flags into short
 * texts of T and F.
 */
#include "midi/midi_manager_entry.h"

#include <optional>

#include "base/section_store.h"
#include "midi/dummy_midi_ports.h"
#include "midi/midi_manager.h"
#include "midi/midi_port_settings_keys.h"

namespace korvane {

namespace {

const char* Flag(bool on) {
  return on ? "T" : "F";
}

// Whether the option character at `position` exists and is "T"; none when it does not exist.
std::optional<bool> OptionAt(std::string_view options, size_t position) {
  if (position >= options.size()) return std::nullopt;
  return options[position] == 'T';
}

}  // namespace

void TMMMidiDev::AttachPort(std::unique_ptr<TMidiDeviceBase> port) {
  if (!port) port = MakePlaceholder();
  port->Owner = this;
  port->PortIndex = Index;
  port->CheckFeedback = manager_.CheckFeedback();
  // Must run before the swap: the input version reads its receive settings from the old port. On
  // the first attach the old pointer is null.
  Prepare(*port, port_.get());
  std::unique_ptr<TMidiDeviceBase> old = std::move(port_);
  port_ = std::move(port);
  Published();
  if (old) {
    // Asked before Close, which would erase the answer. The new port is not opened here; the flag
    // leaves that to the manager.
    if (old->IsOpen()) PendingOpen = true;
    old->Close();
    manager_.RetirePort(std::move(old));
  }
}

void TMMMidiDev::BindAliases() {
  TMidiAliasManager::Instance().GetAliasesForDevice(
      Name, IsInputEntry() ? kAliasMidiIn : kAliasMidiOut, Aliases);
}

std::string_view TMMMidiDev::Section() const {
  return IsInputEntry() ? kMidiInSection : kMidiOutSection;
}

TMMMidiIn::TMMMidiIn(TMidiManager& manager, bool isVirtual, std::string name, int32_t index)
    : TMMMidiDev(manager, isVirtual, std::move(name), index) {
  // Called here rather than in the base constructor, where MakePlaceholder and Prepare are still
  // pure virtual.
  AttachPort(nullptr);
}

std::unique_ptr<TMidiDeviceBase> TMMMidiIn::MakePlaceholder() const {
  return std::make_unique<TDummyMidiIn>(Name);
}

void TMMMidiIn::Prepare(TMidiDeviceBase& port, const TMidiDeviceBase* old) {
  auto& input = static_cast<TMidiInputBase&>(port);
  manager_.ConnectInput(input);
  // The receive settings belong to the entry: a placeholder keeps those loaded while the device
  // was absent, and hands them on with the port.
  if (const auto* previous = static_cast<const TMidiInputBase*>(old)) {
    input.SetReceiveActiveSensing(previous->GetReceiveActiveSensing());
    input.SetReceiveClock(previous->GetReceiveClock());
  }
}

void TMMMidiIn::LoadOptions(std::string_view options) {
  // A missing character leaves its setting alone: "T" turns Active Sensing on and does not touch
  // the clock.
  if (const auto activeSensing = OptionAt(options, 0))
    Port().SetReceiveActiveSensing(*activeSensing);
  if (const auto clock = OptionAt(options, 1)) Port().SetReceiveClock(*clock);
}

void TMMMidiIn::SaveEntry(TSectionStore& ini, int n) const {
  ini.WriteString(Section(), PortNameKey(n), Name);
  ini.WriteString(Section(), PortOptionsKey(n),
                  std::string(Flag(Port().GetReceiveActiveSensing())) +
                      Flag(Port().GetReceiveClock()) + Flag(IsVirtual));
}

TMMMidiOut::TMMMidiOut(TMidiManager& manager, bool isVirtual, std::string name, int32_t index)
    : TMMMidiDev(manager, isVirtual, std::move(name), index) {
  AttachPort(nullptr);
}

std::unique_ptr<TMidiDeviceBase> TMMMidiOut::MakePlaceholder() const {
  return std::make_unique<TDummyMidiOut>(Name);
}

void TMMMidiOut::Published() {
  // The release store pairs with the acquire load in SendPort, so a thread that gets the pointer
  // also sees the port as Prepare left it.
  sendPort_.store(&Port(), std::memory_order_release);
}

void TMMMidiOut::SaveEntry(TSectionStore& ini, int n) const {
  ini.WriteString(Section(), PortNameKey(n), Name);
  ini.WriteString(Section(), PortOptionsKey(n), Flag(IsVirtual));
}

}  // namespace korvane
