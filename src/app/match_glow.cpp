/*
 * Turns movements of the match counters into brightness values that fade. Poll compares each
 * entry's counter with the value kept from the previous call: a difference sets full glow, no
 * difference takes one fade step, and a preset follows when any of its entries fired. The getters
 * read what the last Poll or Clear left.
 */
#include "app/match_glow.h"

#include <algorithm>
#include <utility>

#include "engine/preset_handler.h"
#include "engine/trans_list.h"

namespace korvane {
namespace {

int Faded(int glow) {
  // The step is 255 * 40 / 300 = 34 in whole numbers. Seven steps bring 255 down to 17, and the
  // eighth would give -17, which the clamp makes 0.
  return std::max(0, glow - TMatchGlow::kFadeStep);
}

}  // namespace

void TMatchGlow::Poll(const TPresetHandler& project) {
  // The maps are built anew, so whatever is not met in this walk drops out. Old keys are only
  // compared, never followed, as their objects may be gone.
  std::unordered_map<const TTransMsg*, TEntryState> entries;
  std::unordered_map<const TTransList*, int> presets;
  glowing_ = false;
  for (int p = 0; p < project.Count(); ++p) {
    const TTransList* preset = project.Get(p);
    bool fired = false;
    for (int i = 0; i < preset->Count(); ++i) {
      const TTransMsg* entry = preset->Get(i);
      const unsigned count = entry->MatchCount.load(std::memory_order_relaxed);
      // An entry starts at 0: one seen for the first time with matches matched since it was
      // made.
      const auto known = entries_.find(entry);
      TEntryState state = known != entries_.end() ? known->second : TEntryState{};
      // Any difference counts, so a counter that wraps around to 0 still lights its entry.
      if (state.Seen != count) {
        state = {count, kFull};
        fired = true;
      } else {
        state.Glow = Faded(state.Glow);
      }
      glowing_ = glowing_ || state.Glow > 0;
      entries.emplace(entry, state);
    }
    int glow = 0;
    if (fired) {
      glow = kFull;
    } else if (auto known = presets_.find(preset); known != presets_.end()) {
      glow = Faded(known->second);
    }
    glowing_ = glowing_ || glow > 0;
    presets.emplace(preset, glow);
  }
  entries_ = std::move(entries);
  presets_ = std::move(presets);
}

void TMatchGlow::Clear() {
  // Seen stays as it is; resetting it would make old matches light up again at the next Poll.
  for (auto& [entry, state] : entries_)
    state.Glow = 0;
  for (auto& [preset, glow] : presets_)
    glow = 0;
  glowing_ = false;
}

int TMatchGlow::PresetGlow(const TTransList* preset) const {
  const auto found = presets_.find(preset);
  return found != presets_.end() ? found->second : 0;
}

int TMatchGlow::EntryGlow(const TTransMsg* entry) const {
  const auto found = entries_.find(entry);
  return found != entries_.end() ? found->second.Glow : 0;
}

}  // namespace korvane
