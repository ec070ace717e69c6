#pragma once

#include <memory>

#include "midi/aliases_and_routes.h"

namespace korvane {

class TLibraryLoader;
class TMainThreadInvoker;
class TMMTimer;
class TTransHookManager;
class TTransTimerManager;

// The program's process-wide objects, made in a fixed order before the controller and
// destroyed in reverse after it, before the program ends: the alias manager, the router that
// listens to it, the timer manager over the platform timer, and the keystroke input with the
// loader of its library. The MIDI manager is the controller's. Main thread.
class TProcessObjects {
 public:
  TProcessObjects(TMainThreadInvoker& mainThread, std::unique_ptr<TMMTimer> timer,
                  std::unique_ptr<TLibraryLoader> loader);
  ~TProcessObjects();
  TProcessObjects(const TProcessObjects&) = delete;
  TProcessObjects& operator=(const TProcessObjects&) = delete;

  TTransTimerManager& Timers() { return *timers_; }
  TTransHookManager& HookManager() { return *hookManager_; }

 private:
  TAliasesAndRoutes aliasesAndRoutes_;
  std::unique_ptr<TTransTimerManager> timers_;
  std::unique_ptr<TLibraryLoader> loader_;
  std::unique_ptr<TTransHookManager> hookManager_;
};

}  // namespace korvane
