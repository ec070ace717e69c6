/*
 * Links aliases, devices and ports in separate steps. CollectUsedAliases gathers the aliases in
 * use, AssignAliasesByName gives a device to those without one, and OpenUsedPorts compares the
 * devices named with the ports that are open. The order matters, since an alias still without a
 * device is passed over when ports are opened.
 */
#include "app/port_binder.h"

#include <algorithm>
#include <utility>

#include "app/message_boxes.h"
#include "app/message_severity.h"
#include "engine/midi_action.h"
#include "engine/preset_handler.h"
#include "engine/trans_engine.h"
#include "engine/trans_list.h"
#include "engine/trans_msg.h"
#include "midi/midi_manager.h"
#include "midi/midi_route.h"
#include "midi/midi_router.h"

namespace korvane {
namespace {

void AddAll(TMidiAliasList& list, const TMidiAliasList& aliases) {
  for (TMidiAlias* alias : aliases.Items()) {
    if (alias != nullptr) list.AddUnique(alias);
  }
}

void AddPortsOf(TMidiAliasList& list, const TTransAction* action) {
  // A null action adds nothing, nor does one that is not a MIDI action: the cast gives null for
  // both.
  if (const auto* midi = dynamic_cast<const TTransMidiAction*>(action)) AddAll(list, midi->Ports);
}

bool IsPortAlias(const TMidiAlias& alias) {
  const uint8_t type = alias.AliasType.load();
  return type == kAliasMidiIn || type == kAliasMidiOut;
}

// Inputs and outputs are numbered separately, so input 0 and output 0 are different ports and the
// index alone does not identify one.
struct TPortRef {
  int Index;
  bool IsInput;
  bool operator==(const TPortRef&) const = default;
};

}  // namespace

TPortBinder::TPortBinder(TMidiManager& ports, TMessageBoxes& boxes, TMessage message)
    : ports_(ports), boxes_(boxes), message_(std::move(message)) {}

void TPortBinder::CollectUsedAliases(const TPresetHandler* project, TMidiAliasList& list) {
  // What the caller had in the list is lost, even when there is no project.
  list.Clear();
  if (project != nullptr) {
    AddAll(list, project->DefaultInPorts);
    AddAll(list, project->DefaultOutPorts);
    for (int i = 0; i < project->Count(); ++i) {
      const TTransList& preset = *project->Get(i);
      AddAll(list, preset.DefaultInPorts);
      AddAll(list, preset.DefaultOutPorts);
      for (int j = 0; j < preset.Count(); ++j) {
        const TTransMsg* entry = preset.Get(j);
        if (entry == nullptr) continue;
        AddPortsOf(list, entry->Incoming.get());
        AddPortsOf(list, entry->Outgoing.get());
      }
    }
  }
  // Routes belong to the process-wide router and not to the project, so they are gathered in
  // either case.
  const TMidiRouter& router = TMidiRouter::Instance();
  for (int i = 0; i < router.RouteCount(); ++i) {
    const TMidiRoute* route = router.Route(i);
    if (route == nullptr || !route->IsValidRoute()) continue;
    list.AddUnique(route->InAlias);
    list.AddUnique(route->OutAlias);
  }
}

TMidiAliasList TPortBinder::AssignAliasesByName(const TMidiAliasList& aliases) {
  TMidiAliasManager& manager = TMidiAliasManager::Instance();
  TMidiAliasList unassigned;
  // The update must be closed by EndUpdate below; a return from inside the loop would leave it
  // open.
  manager.BeginUpdate();
  for (TMidiAlias* alias : aliases.Items()) {
    // An alias that already has a device is left alone and is not reported as unassigned, even if
    // that device is absent.
    if (!IsPortAlias(*alias) || !alias->Device.empty()) continue;
    const uint8_t type = alias->AliasType.load();
    const int index = ports_.FindEntry(alias->Name, type == kAliasMidiIn);
    if (index >= 0) {
      // A copy, so that the arguments do not refer into an alias that DefineAlias may change.
      const std::string name = alias->Name;
      // The device comes from the entry that was found, so it holds the port's own name.
      manager.DefineAlias(name, type, ports_.GetEntry(index, type == kAliasMidiIn)->Name, name);
    } else {
      unassigned.Add(alias);
    }
  }
  manager.EndUpdate();
  return unassigned;
}

bool TPortBinder::OpenUsedPorts(const TMidiAliasList& aliases, bool ask, bool closeUnused) {
  TMidiManager& ports = ports_;
  std::vector<TPortRef> used;
  std::vector<TPortRef> toOpen;
  for (const TMidiAlias* alias : aliases.Items()) {
    if (!IsPortAlias(*alias) || alias->Device.empty()) continue;
    const bool isInput = alias->AliasType.load() == kAliasMidiIn;
    // This may add an entry, so the port counts for closing are read only after this loop.
    const int index = FindOrAddPort(alias->Device, isInput);
    if (index < 0) continue;
    const TPortRef port{index, isInput};
    // Two aliases on the same input give equal references, and the port is handled once.
    if (std::ranges::find(used, port) != used.end()) continue;
    // Ports that are already open are noted too; this is what keeps them from being closed below.
    used.push_back(port);
    if (!ports.GetEntry(index, isInput)->GetPort().IsOpen()) toOpen.push_back(port);
  }
  std::vector<TPortRef> toClose;
  if (closeUnused) {
    for (const bool isInput : {true, false}) {
      for (int i = 0; i < ports.GetPortCount(isInput); ++i) {
        const TPortRef port{i, isInput};
        if (ports.GetEntry(i, isInput)->GetPort().IsOpen() &&
            std::ranges::find(used, port) == used.end())
          toClose.push_back(port);
      }
    }
  }
  // The question is put only when there is something to do. False therefore means either that
  // nothing had to change or that the user declined.
  if (toOpen.empty() && toClose.empty()) return false;
  if (ask && !ConfirmBox(boxes_, "Do you want to open the MIDI ports used in this preset now?"))
    return false;
  // Outputs first: a message that comes in can then always go out.
  std::ranges::stable_partition(toOpen, [](const TPortRef& port) { return !port.IsInput; });
  for (const TPortRef& port : toOpen) {
    ports.OpenPort(port.Index, port.IsInput, false);
    const TMMMidiDev& entry = *ports.GetEntry(port.Index, port.IsInput);
    // A failure is reported and the loop goes on, so one bad port does not keep the others from
    // opening. PendingOpen is tested first, as it has a text of its own; the remaining failures
    // show LastError.
    if (entry.PendingOpen) {
      message_("Error: MIDI device \"" + entry.Name +
                   "\" does not exist\r\nPlease plug it in or assign a new device to this alias.",
               kError);
    } else if (!entry.GetPort().IsOpen()) {
      message_("Error: MIDI device \"" + entry.Name + "\" cannot be used:\r\n" + entry.LastError,
               kError);
    }
  }
  // The indexes were noted before the ports were opened, so entries must keep their places until
  // this loop is done.
  for (const TPortRef& port : toClose)
    ports.ClosePort(port.Index, port.IsInput, false);
  // True says that something was attempted; ports that failed have only been reported through
  // message_.
  return true;
}

void TPortBinder::RegisterPortAliases() {
  TMidiManager& ports = ports_;
  TMidiAliasManager& manager = TMidiAliasManager::Instance();
  manager.BeginUpdate();
  for (const bool isInput : {true, false}) {
    for (int i = 0; i < ports.GetPortCount(isInput); ++i) {
      const TMMMidiDev& entry = *ports.GetEntry(i, isInput);
      // The manager also keeps entries whose device is absent; those get no alias here.
      if (entry.Present.load()) {
        manager.SetAliasDevice(entry.Name, entry.Name, isInput ? kAliasMidiIn : kAliasMidiOut);
      }
    }
  }
  manager.EndUpdate();
}

int TPortBinder::FindOrAddPort(const std::string& name, bool isInput) {
  const int index = ports_.FindEntry(name, isInput);
  return index >= 0 ? index : ports_.FindOrAddEntry(name, isInput, true, false);
}

void TPortBinder::OpenPortByName(const std::string& name, bool isInput) {
  const int index = FindOrAddPort(name, isInput);
  // A negative index means there is no such entry, and the call then ends without a message.
  if (index >= 0) ports_.OpenPort(index, isInput, false);
}

}  // namespace korvane
