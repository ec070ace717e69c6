#pragma once

#include "engine/preset_handler.h"

namespace korvane {

// Holds the engine's project lock for a scope; a project without lock callbacks takes none.
class TProjectLockGuard {
 public:
  explicit TProjectLockGuard(const TPresetHandler& project) : project_(project) {
    if (project_.LockProject) project_.LockProject();
  }
  ~TProjectLockGuard() {
    if (project_.UnlockProject) project_.UnlockProject();
  }
  TProjectLockGuard(const TProjectLockGuard&) = delete;
  TProjectLockGuard& operator=(const TProjectLockGuard&) = delete;

 private:
  const TPresetHandler& project_;
};

}  // namespace korvane
