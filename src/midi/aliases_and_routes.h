#pragma once

#include "base/process_instance.h"
#include "midi/midi_alias.h"
#include "midi/midi_router.h"

namespace korvane {

// The process-wide alias manager and the router that listens to it, made in this order and
// destroyed in reverse. Whoever makes it keeps it until every project and the MIDI manager
// are gone. Main thread.
class TAliasesAndRoutes {
 public:
  TMidiAliasManager& Aliases() { return aliases_.Get(); }
  TMidiRouter& Router() { return router_.Get(); }

 private:
  TProcessScoped<TMidiAliasManager> aliases_;
  TProcessScoped<TMidiRouter> router_;
};

}  // namespace korvane
