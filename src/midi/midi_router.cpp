/*
 * Changes, loads and saves the MIDI Thru routes and tells the listeners about it. Removal only
 * clears a route's input alias, so the positions of the others stay fixed. The alias manager calls
 * back into ValidateRoutes, which drops routes whose aliases are gone. Loading and saving identify
 * aliases by name.
 */
#include "midi/midi_router.h"

#include <optional>
#include <string>

#include "base/process_instance.h"
#include "base/section_store.h"
#include "midi/midi_alias.h"

namespace korvane {

namespace {

constexpr std::string_view kRoutesSection = "MIDI.routes";

std::string InKey(int n) {
  return "In" + std::to_string(n);
}

std::string OutKey(int n) {
  return "Out" + std::to_string(n);
}

std::string_view NameOf(const TMidiAlias* alias) {
  return alias != nullptr ? std::string_view(alias->Name) : std::string_view();
}

// Clearing one end is enough, since a valid route needs both. The result is false for a route
// already invalid, so repeated removals do not notify.
bool Invalidate(TMidiRoute& route) {
  if (!route.IsValidRoute()) return false;
  route.InAlias = nullptr;
  return true;
}

}  // namespace

TMidiRouter& TMidiRouter::Instance() {
  return ProcessInstanceOf<TMidiRouter>("The MIDI router");
}

TMidiRouter::TMidiRouter()
    : aliasListener_(TMidiAliasManager::Instance().AddChangeListener(
          [this](TMidiAliasManager&) { ValidateRoutes(); })) {}

// The listener holds this router's address, so it must go before the router does.
TMidiRouter::~TMidiRouter() {
  TMidiAliasManager::Instance().RemoveChangeListener(aliasListener_);
}

int TMidiRouter::AddRoute(TMidiAlias* inAlias, TMidiAlias* outAlias) {
  const int position = routes_.Add(inAlias, outAlias);
  Notify();
  return position;
}

int TMidiRouter::AddRouteByName(std::string_view inName, std::string_view outName) {
  if (!IsValidAliasName(inName) || !IsValidAliasName(outName)) return AddRoute(nullptr, nullptr);
  TMidiAliasManager& aliases = TMidiAliasManager::Instance();
  return AddRoute(aliases.FindOrCreateAlias(inName, kAliasMidiIn, true),
                  aliases.FindOrCreateAlias(outName, kAliasMidiOut, true));
}

void TMidiRouter::SetRoute(const TMidiRoute* route, TMidiAlias* inAlias, TMidiAlias* outAlias) {
  if (route == nullptr) {
    AddRouteByName(NameOf(inAlias), NameOf(outAlias));
    return;
  }
  // IndexOf gives -1 for a route of another router and Route(-1) gives nullptr, so a foreign route
  // is ignored.
  TMidiRoute* own = routes_.Route(routes_.IndexOf(route));
  if (own == nullptr || (own->InAlias == inAlias && own->OutAlias == outAlias)) return;
  own->InAlias = inAlias;
  own->OutAlias = outAlias;
  Notify();
}

void TMidiRouter::RemoveRoute(int index) {
  TMidiRoute* route = routes_.Route(index);
  if (route != nullptr && Invalidate(*route)) Notify();
}

void TMidiRouter::ClearRoutes() {
  bool changed = false;
  for (int i = 0; i < routes_.Count(); ++i) {
    // Invalidate stands left of ||, so it runs for every route; the other way round, the first
    // change would skip the rest.
    changed = Invalidate(*routes_.Route(i)) || changed;
  }
  if (changed) Notify();
}

void TMidiRouter::ValidateRoutes() {
  bool changed = false;
  for (int i = 0; i < routes_.Count(); ++i) {
    TMidiRoute& route = *routes_.Route(i);
    if (route.IsValidRoute() &&
        (route.InAlias->AliasType == kAliasNone || route.OutAlias->AliasType == kAliasNone)) {
      Invalidate(route);
      changed = true;
    }
  }
  if (changed) Notify();
}

void TMidiRouter::LoadRoutes(const TSectionStore& ini) {
  // Listeners rebuild their state on every notification: give them one for the whole load.
  TUpdateScope<TMidiRouter> update(*this);
  ClearRoutes();
  for (int n = 0;; ++n) {
    const std::optional<std::string> in = ini.ReadString(kRoutesSection, InKey(n));
    if (!in) break;
    AddRouteByName(*in, ini.ReadString(kRoutesSection, OutKey(n)).value_or(std::string()));
  }
  // Asks for a notification even when no route was cleared and the section is empty.
  Notify();
}

void TMidiRouter::SaveRoutes(TSectionStore& ini) const {
  // n counts only valid routes, which closes gaps: with routes 0 and 2 valid and 1 invalid, route
  // 2 is saved as In1.
  int n = 0;
  for (int i = 0; i < routes_.Count(); ++i) {
    const TMidiRoute& route = *routes_.Route(i);
    if (!route.IsValidRoute()) continue;
    ini.WriteString(kRoutesSection, InKey(n), route.InAlias->Name);
    ini.WriteString(kRoutesSection, OutKey(n), route.OutAlias->Name);
    ++n;
  }
  // LoadRoutes reads until the first missing In key, so leftovers of a longer list would come back
  // as routes.
  for (; ini.ValueExists(kRoutesSection, InKey(n)); ++n) {
    ini.DeleteKey(kRoutesSection, InKey(n));
    ini.DeleteKey(kRoutesSection, OutKey(n));
  }
}

}  // namespace korvane
