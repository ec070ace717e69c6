#pragma once

#include <cstdint>
#include <string_view>

#include "midi/change_listeners.h"
#include "midi/midi_route.h"

namespace korvane {

class TMidiAlias;
class TMidiAliasList;
class TSectionStore;

// MIDI Thru: the project's fixed connections from input aliases to output aliases. One
// instance, created on first use and kept until the program ends. Main thread only; the
// threads that receive MIDI read the thru lists built from it (TMidiThruLists), never the
// routes themselves.
//
// Routes are only ever appended: removing or clearing makes a route invalid (no input alias),
// and invalid routes are never forwarded through nor saved. Route references therefore stay
// valid for the router's life.
class TMidiRouter {
 public:
  using TListener = TChangeListeners<TMidiRouter>::TListener;

  // The process-wide one (TProcessScoped, made after the alias manager); raises
  // std::logic_error while there is none.
  static TMidiRouter& Instance();
  // Needs the alias manager, which must outlive it.
  TMidiRouter();
  ~TMidiRouter();
  TMidiRouter(const TMidiRouter&) = delete;
  TMidiRouter& operator=(const TMidiRouter&) = delete;

  // Appends a route with those ends, notifies; returns its position.
  int AddRoute(TMidiAlias* inAlias, TMidiAlias* outAlias);
  // Appends a route to the input alias and output alias of those names, creating unbound
  // aliases that do not exist yet; a name that is empty or holds a double quote gives an
  // invalid route instead. Notifies; returns its position.
  int AddRouteByName(std::string_view inName, std::string_view outName);
  // With no route: AddRouteByName of the aliases' names. For a route of this router: sets
  // both ends and notifies when either differs.
  void SetRoute(const TMidiRoute* route, TMidiAlias* inAlias, TMidiAlias* outAlias);
  // Makes the valid route at that position invalid and notifies; otherwise nothing.
  void RemoveRoute(int index);
  // Makes every valid route invalid; notifies when any was.
  void ClearRoutes();
  // Makes every valid route invalid whose input or output alias has been deleted; notifies
  // when any was. Runs as a listener of the alias manager.
  void ValidateRoutes();

  int RouteCount() const { return routes_.Count(); }
  const TMidiRoute* Route(int index) const { return routes_.Route(index); }
  int IndexOfRoute(const TMidiRoute* route) const { return routes_.IndexOf(route); }
  void OutAliasesFor(int32_t portIndex, TMidiAliasList& list) const {
    routes_.OutAliasesFor(portIndex, list);
  }

  void BeginUpdate() { listeners_.BeginUpdate(); }
  void EndUpdate() { listeners_.EndUpdate(*this); }
  // Returns a handle for RemoveChangeListener; removal frees the slot for reuse.
  int AddChangeListener(TListener listener) { return listeners_.Add(std::move(listener)); }
  void RemoveChangeListener(int handle) { listeners_.Remove(handle); }

  // Replaces the routes with those of the "MIDI.routes" section ("In"N, "Out"N from N = 0
  // until the first missing "In"N): the old ones become invalid. Notifies once.
  void LoadRoutes(const TSectionStore& ini);
  // Writes the valid routes in list order from N = 0 and deletes the stale keys behind them.
  void SaveRoutes(TSectionStore& ini) const;

 private:
  void Notify() { listeners_.Notify(*this); }

  TMidiRoutes routes_;
  TChangeListeners<TMidiRouter> listeners_;
  int aliasListener_ = -1;
};

}  // namespace korvane
