/*
 * Brings an owner's virtual ports on the bus to a wanted number of pairs by adding or removing
 * only the difference. SetVirtualPortCount lists and sorts the owner's ports, then hands over to
 * RemovePorts or AddPorts. A new port's index sets its ID, direction and number, so additions go
 * on from where the list ends, while removals eat into it from the back. Texts for the user go
 * through TVirtualPortMessages, whose answers decide whether a removal goes on.
 */
#include "midi/virtual_port_count.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <vector>

#include "midi/midi_manager.h"
#include "midi/virtual_midi_errors.h"
#include "midi/virtual_midi_ports.h"

namespace korvane {

namespace {

// Looked for, and installed from, the program's driver folder, which is empty.
constexpr const char* kDriverInstallationFile = "velkbus.inf";

void CloseEntry(TMidiManager* manager, const std::string& plainName, bool isInput) {
  if (manager == nullptr) return;
  const int index =
      manager->FindOrAddEntry(VirtualDisplayName(plainName, isInput), isInput, false, true);
  if (index >= 0) manager->ClosePort(index, isInput, false);
}

// Pads the index to four digits so that sorting IDs as text keeps number order up to 9999:
// "ab0002" comes before "ab0010", while an unpadded "ab10" would come before "ab2".
std::string OwnerId(const std::string& owner, int i) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", i);
  return owner + digits;
}

int RemovePorts(TVirtualBus& bus, TMidiManager* manager, TVirtualPortMessages& messages,
                const std::vector<TVirtualBusPortInfo>& found, size_t wanted, bool interactive) {
  if (interactive &&
      !messages.WarnOkCancel(
          "You have chosen to remove virtual MIDI ports.\r\nPlease close all applications that "
          "currently use these ports.\r\nPress OK when you are ready, or cancel to abort "
          "removing ports."))
    return 2;
  // Runs backwards so that the ports with the lowest IDs stay: with 6 found and 2 wanted, i takes
  // 5, 4, 3 and 2.
  for (size_t i = found.size(); i-- > wanted;) {
    const TVirtualBusPortInfo& port = found[i];
    if (HasWriteSide(port.Kind)) CloseEntry(manager, port.WriteName, false);
    if (HasReadSide(port.Kind)) CloseEntry(manager, port.ReadName, true);
    if (const int code = bus.RemovePort(port)) {
      const std::string& name = HasWriteSide(port.Kind) ? port.WriteName : port.ReadName;
      if (!messages.ErrorOkCancel("Problem removing port \"" + name + "\":\r\n" +
                                  VirtualErrorText(code)))
        return 2;
    }
  }
  return 1;
}

int AddPorts(TVirtualBus& bus, TVirtualPortMessages& messages, const std::string& owner,
             std::string_view baseName, size_t from, size_t wanted, bool numbered) {
  if (!IsBusAvailable(bus)) {
    messages.Error(kBusDriverMissingText);
    return 2;
  }
  if (!bus.IsInstalled()) {
    if (const int code = bus.InstallBusDriver(kDriverInstallationFile)) {
      messages.Error("Problem installing the virtual port bus driver:\r\n" +
                     VirtualErrorText(code));
      return 2;
    }
  }
  for (size_t i = from; i < wanted; ++i) {
    std::string name(baseName);
    // Both halves of a pair get the same number: indexes 4 and 5 both give 3.
    if (numbered) name += " " + std::to_string(i / 2 + 1);
    // Even indexes become write ports and odd ones read ports; the name of the other side stays
    // empty.
    const bool writeSide = i % 2 == 0;
    const TVirtualBusPortInfo port{writeSide ? TVirtualPortKind::Write : TVirtualPortKind::Read,
                                   OwnerId(owner, static_cast<int>(i)), writeSide ? name : "",
                                   writeSide ? "" : name};
    if (const int code = bus.AddPort(port)) {
      messages.Error("Unable to add port \"" + name + "\":\r\n" + VirtualErrorText(code));
      return 2;
    }
  }
  return 1;
}

}  // namespace

bool TNonInteractiveVirtualPortMessages::WarnOkCancel(const std::string& text) {
  out_ << text << '\n';
  return true;
}

// The fixed OK makes RemovePorts go on to the next port after one that the bus would not remove.
bool TNonInteractiveVirtualPortMessages::ErrorOkCancel(const std::string& text) {
  out_ << text << '\n';
  return true;
}

void TNonInteractiveVirtualPortMessages::Error(const std::string& text) {
  out_ << text << '\n';
}

bool IsBusAvailable(TVirtualBus& bus) {
  // With an error code, exists returns false instead of throwing when the path cannot be checked.
  std::error_code error;
  return bus.IsInstalled() || std::filesystem::exists(kDriverInstallationFile, error);
}

int SetVirtualPortCount(TVirtualBus& bus, TMidiManager* manager, TVirtualPortMessages& messages,
                        std::string_view owner, std::string_view baseName, int count,
                        bool interactive, bool numbered) {
  std::vector<TVirtualBusPortInfo> found = OwnedVirtualPorts(bus, owner);
  std::ranges::sort(found, {}, &TVirtualBusPortInfo::OwnerId);
  // Each pair is two bus ports, so a count of 3 wants 6; a negative count acts as 0 and removes
  // them all.
  const size_t wanted = 2 * static_cast<size_t>(std::max(count, 0));
  if (wanted == found.size()) return 1;
  if (wanted < found.size()) return RemovePorts(bus, manager, messages, found, wanted, interactive);
  return AddPorts(bus, messages, SanitizeOwnerText(owner), baseName, found.size(), wanted,
                  numbered);
}

}  // namespace korvane
