#pragma once

#include <string>
#include <vector>

namespace korvane {

class TMidiRoute;
class TPresetHandler;

// Replacing the program's aliases (a settings import) deletes the old ones, and with them the
// project's ports and MIDI Thru routes: a deleted alias sends nowhere and a route to one is
// made invalid. These put the project back on the aliases of the same names. Main thread.

// The names of the ends of every valid route, taken before the aliases are replaced.
struct TRouteEnds {
  const TMidiRoute* Route = nullptr;
  std::string In;
  std::string Out;
};
std::vector<TRouteEnds> ValidRouteEnds();

// Every deleted alias the project refers to (its default ports, its presets', its MIDI
// actions') is replaced by the live alias of that name and direction, made unbound when there
// is none; an entry holding one is replaced by a clone, so that walks never see a list
// change. Routes among `routes` that have lost an end get both back. Returns how many
// references were rebound.
int RebindAliases(TPresetHandler& project, const std::vector<TRouteEnds>& routes);

}  // namespace korvane
