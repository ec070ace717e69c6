/*
 * Moves references from deleted aliases to live ones of the same name. A deleted alias is known by
 * its type kAliasNone, and its object must still be readable because its name drives the lookup.
 * The functions share one running count, and comparing it before and after a step tells whether
 * there is anything to write back. Routes need their names taken by ValidRouteEnds before the
 * replacement and handed to RebindAliases after it.
 */
#include "engine/alias_rebinding.h"

#include <utility>

#include "engine/midi_action.h"
#include "engine/preset_handler.h"
#include "engine/trans_list.h"
#include "midi/midi_alias.h"
#include "midi/midi_route.h"
#include "midi/midi_router.h"

namespace korvane {

namespace {

TMidiAlias* LiveAlias(const std::string& name, uint8_t type) {
  return TMidiAliasManager::Instance().FindOrCreateAlias(name, type, true);
}

// The list with its deleted aliases replaced; `rebound` counts them.
TMidiAliasList Rebound(const TMidiAliasList& list, uint8_t type, int& rebound) {
  TMidiAliasList result;
  for (TMidiAlias* alias : list.Items()) {
    // Null items and live aliases are passed on unchanged and are not counted.
    if (alias != nullptr && alias->AliasType == kAliasNone) {
      alias = LiveAlias(alias->Name, type);
      ++rebound;
    }
    result.Add(alias);
  }
  return result;
}

// The MIDI action's ports, rebound; false when none needed it.
bool RebindAction(TTransAction* action, int& rebound) {
  // The cast gives null for a missing action as well as for one that is not MIDI, so both are left
  // alone.
  auto* midi = dynamic_cast<TTransMidiAction*>(action);
  if (midi == nullptr) return false;
  const int before = rebound;
  TMidiAliasList ports =
      Rebound(midi->Ports, midi->IsIncoming ? kAliasMidiIn : kAliasMidiOut, rebound);
  if (rebound == before) return false;
  midi->Ports = std::move(ports);
  return true;
}

// Applies the same test as Rebound without changing anything, so that only entries with a deleted
// alias are cloned.
bool NeedsRebinding(const TTransAction* action) {
  const auto* midi = dynamic_cast<const TTransMidiAction*>(action);
  if (midi == nullptr) return false;
  for (const TMidiAlias* alias : midi->Ports.Items()) {
    if (alias != nullptr && alias->AliasType == kAliasNone) return true;
  }
  return false;
}

// The project's or a preset's default ports, through their setters (which lock).
template <class TOwner>
void RebindDefaultPorts(TOwner& owner, int& rebound) {
  int before = rebound;
  TMidiAliasList in = Rebound(owner.DefaultInPorts, kAliasMidiIn, rebound);
  if (rebound != before) owner.SetDefaultInPorts(in);
  // Taken afresh, so that replaced input ports do not cause the output ports to be set too.
  before = rebound;
  TMidiAliasList out = Rebound(owner.DefaultOutPorts, kAliasMidiOut, rebound);
  if (rebound != before) owner.SetDefaultOutPorts(out);
}

void RebindPreset(TTransList& preset, int& rebound) {
  RebindDefaultPorts(preset, rebound);
  for (int i = 0; i < preset.Count(); ++i) {
    const TEntryRef entry = TEntryRef::Share(preset.Get(i));
    if (!entry ||
        (!NeedsRebinding(entry->Incoming.get()) && !NeedsRebinding(entry->Outgoing.get()))) {
      continue;
    }
    // The clone gets its new ports before Replace puts it in the list, at the same index, so the
    // loop can go on.
    TEntryRef copy = entry->Clone();
    RebindAction(copy->Incoming.get(), rebound);
    RebindAction(copy->Outgoing.get(), rebound);
    preset.Replace(i, std::move(copy));
  }
}

}  // namespace

std::vector<TRouteEnds> ValidRouteEnds() {
  std::vector<TRouteEnds> ends;
  const TMidiRouter& router = TMidiRouter::Instance();
  for (int i = 0; i < router.RouteCount(); ++i) {
    const TMidiRoute* route = router.Route(i);
    // The ends are read only on a valid route; their names are copied, as the route itself may
    // lose them later.
    if (route != nullptr && route->IsValidRoute())
      ends.push_back({route, route->InAlias->Name, route->OutAlias->Name});
  }
  return ends;
}

int RebindAliases(TPresetHandler& project, const std::vector<TRouteEnds>& routes) {
  int rebound = 0;
  RebindDefaultPorts(project, rebound);
  for (int i = 0; i < project.Count(); ++i)
    RebindPreset(*project.Get(i), rebound);

  TMidiRouter& router = TMidiRouter::Instance();
  for (const TRouteEnds& ends : routes) {
    // The stored pointer is looked up before it is followed, since the route may have left the
    // router in the meantime.
    if (router.IndexOfRoute(ends.Route) < 0) continue;
    const TMidiRoute& route = *ends.Route;
    // Validity is tested first, so the aliases of an invalid route are not followed.
    const bool lost = !route.IsValidRoute() || route.InAlias->AliasType == kAliasNone ||
                      route.OutAlias->AliasType == kAliasNone;
    if (!lost) continue;
    router.SetRoute(&route, LiveAlias(ends.In, kAliasMidiIn), LiveAlias(ends.Out, kAliasMidiOut));
    // A route counts once, even when both ends were lost.
    ++rebound;
  }
  return rebound;
}

}  // namespace korvane
