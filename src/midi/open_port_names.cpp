/*
 * Keeps one list of open port names per direction and tests names against fixed driver prefixes;
 * comparisons ignore case.
 */
#include "midi/open_port_names.h"

#include <algorithm>
#include <array>

#include "base/text_helpers.h"

namespace korvane {

namespace {

constexpr std::array<std::string_view, 9> kLoopbackPrefixes = {
    "LB1",           "LB2",    "LB3",           "LB4",   "MIDI Yoke Junction:",
    "MIDI Yoke NT:", "LoopBE", "Sonic Foundry", "Maple",
};

}  // namespace

// Names are not counted: after adding "Synth" and "SYNTH" the list holds only "Synth", and a
// single Remove drops it.
void TOpenPortNames::Add(std::string_view name) {
  if (!Contains(name)) names_.emplace_back(name);
}

void TOpenPortNames::Remove(std::string_view name) {
  auto found = std::find_if(names_.begin(), names_.end(),
                            [name](const std::string& item) { return SameText(item, name); });
  if (found != names_.end()) names_.erase(found);
}

bool TOpenPortNames::Contains(std::string_view name) const {
  return std::any_of(names_.begin(), names_.end(),
                     [name](const std::string& item) { return SameText(item, name); });
}

TOpenPortNames& OpenPortNames(bool outputs) {
  static TOpenPortNames inputs;
  static TOpenPortNames outputList;
  return outputs ? outputList : inputs;
}

// Only the start has to match, so "loopbe 1" counts through "LoopBE" and "LB10" through "LB1"; a
// prefix further inside the name does not.
bool IsLoopbackDeviceName(std::string_view displayName) {
  return std::any_of(
      kLoopbackPrefixes.begin(), kLoopbackPrefixes.end(),
      [displayName](std::string_view prefix) { return StartsWith(displayName, prefix, true); });
}

}  // namespace korvane
