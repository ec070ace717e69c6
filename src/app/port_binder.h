#pragma once

#include <functional>
#include <string>

#include "midi/midi_alias.h"

namespace korvane {

class TMessageBoxes;
class TMidiManager;
class TPresetHandler;

// Binds a project's port aliases to the MIDI manager's ports and opens the ports they name.
// Main thread.
class TPortBinder {
 public:
  using TMessage = std::function<void(const std::string& text, int severity)>;

  TPortBinder(TMidiManager& ports, TMessageBoxes& boxes, TMessage message);

  // The aliases of the project's and its presets' default ports, of its MIDI actions and of the
  // valid routes; without a project, those of the routes.
  static void CollectUsedAliases(const TPresetHandler* project, TMidiAliasList& list);
  // Port aliases without a device take the port of their name; returns those that found none.
  TMidiAliasList AssignAliasesByName(const TMidiAliasList& aliases);
  // Opens the ports the aliases name and, with `closeUnused`, closes the others; with `ask`
  // the user agrees first. True when something was to be done.
  bool OpenUsedPorts(const TMidiAliasList& aliases, bool ask, bool closeUnused);
  // An alias of its own name for every present port.
  void RegisterPortAliases();
  void OpenPortByName(const std::string& name, bool isInput);

 private:
  // The entry of that name, else one matched or added as FindOrAddEntry does; -1 when none.
  int FindOrAddPort(const std::string& name, bool isInput);

  TMidiManager& ports_;
  TMessageBoxes& boxes_;
  TMessage message_;
};

}  // namespace korvane
