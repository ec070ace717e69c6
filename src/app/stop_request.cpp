/*
 * Holds one process-wide flag that is set here and never cleared.
 */
#include "app/stop_request.h"

#include <atomic>

namespace korvane {
namespace {

std::atomic<bool> stopRequested{false};
// A signal handler may only use lock-free atomics.
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void RequestProgramStop() {
  stopRequested.store(true);
}

bool ProgramStopRequested() {
  return stopRequested.load();
}

}  // namespace korvane
