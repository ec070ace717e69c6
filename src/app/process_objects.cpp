/*
 * Sets up the process-wide objects and takes them down in the order their links demand. The hook
 * manager works with the loader, and SetTimerManager makes the timer manager reachable from
 * elsewhere.
 */
#include "app/process_objects.h"

#include <utility>

#include "actions/hook_manager.h"
#include "engine/timer_manager.h"
#include "platform/library_loader.h"

namespace korvane {

TProcessObjects::TProcessObjects(TMainThreadInvoker& mainThread, std::unique_ptr<TMMTimer> timer,
                                 std::unique_ptr<TLibraryLoader> loader)
    : timers_(std::make_unique<TTTManager>(std::move(timer))),
      loader_(std::move(loader)),
      hookManager_(std::make_unique<TTransHookManager>(mainThread, *loader_)) {
  SetTimerManager(timers_.get());
}

TProcessObjects::~TProcessObjects() {
  // Unloads the keystroke library while its display and thread are still there.
  hookManager_.reset();
  // Only now, because the hook manager was given a reference to the loader.
  loader_.reset();
  timers_->StopAll();
  SetTimerManager(nullptr);
}

}  // namespace korvane
