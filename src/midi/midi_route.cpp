/*
 * Stores MIDI Thru routes, each in its own allocation, so a route pointer handed out stays good
 * while the vector grows. Lookups answer nullptr or -1 instead of failing.
 */
#include "midi/midi_route.h"

#include "midi/midi_alias.h"

namespace korvane {

int TMidiRoutes::Add(TMidiAlias* inAlias, TMidiAlias* outAlias) {
  const int position = Count();
  items_.push_back(std::make_unique<TMidiRoute>(TMidiRoute{inAlias, outAlias, position}));
  return position;
}

TMidiRoute* TMidiRoutes::Route(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

const TMidiRoute* TMidiRoutes::Route(int index) const {
  return const_cast<TMidiRoutes*>(this)->Route(index);
}

int TMidiRoutes::IndexOf(const TMidiRoute* route) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == route) return static_cast<int>(i);
  }
  return -1;
}

// The validity test comes first because it guards the InAlias dereference. Negative indexes leave
// before the loop, so aliases with a negative PortIndex never match.
void TMidiRoutes::OutAliasesFor(int32_t portIndex, TMidiAliasList& list) const {
  list.Clear();
  if (portIndex < 0) return;
  for (const auto& route : items_) {
    if (route->IsValidRoute() && route->InAlias->PortIndex == portIndex) {
      list.AddUnique(route->OutAlias);
    }
  }
}

}  // namespace korvane
