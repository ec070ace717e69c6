/*
 * Tracks unsaved changes and builds the window title from them. OnChanged runs only when the flag
 * really flips, and the title goes by ShownModified, not by the flag alone.
 */
#include "app/modified_state.h"

#include <filesystem>

#include "app/program_identity.h"
#include "engine/preset_handler.h"

namespace korvane {

void TModifiedState::Set(bool flag) {
  // A change made while suppressed is dropped, not caught up on later.
  if (Suppressed() || flag_ == flag) return;
  flag_ = flag;
  if (OnChanged) OnChanged();
}

bool ShownModified(const TModifiedState& state, const TPresetHandler& project) {
  return state.Flag() && (!project.FileName.empty() || project.Count() > 0);
}

std::string MainWindowTitle(const TModifiedState& state, const TPresetHandler& project) {
  const bool modified = ShownModified(state, project);
  if (project.FileName.empty()) return std::string(kProgramTitle) + (modified ? " * " : "");
  return std::filesystem::path(project.FileName).filename().string() + (modified ? " * " : " - ") +
         kProgramTitle;
}

}  // namespace korvane
