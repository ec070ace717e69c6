/*
 * Finds the class for a stored action by its tag, in a process-wide list of tags and factory
 * functions. The list is searched from the front, so the earlier of two equal tags wins, and it
 * has no lock of its own.
 */
#include "engine/action_registry.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/midi_action.h"
#include "engine/none_action.h"
#include "engine/timer_action.h"

namespace korvane {

namespace {

struct TRegistration {
  std::string Tag;
  TActionFactory Factory;
};

// Built on first use, so it exists whenever the first registration comes.
std::vector<TRegistration>& Registry() {
  static std::vector<TRegistration> registry;
  return registry;
}

}  // namespace

void RegisterAction(std::string_view tag, TActionFactory factory) {
  Registry().push_back({std::string(tag), factory});
}

std::unique_ptr<TTransAction> CreateAction(std::string_view text, bool incoming) {
  // A text shorter than four characters gives a shorter tag instead of an error.
  std::string_view tag = text.substr(0, 4);
  for (const TRegistration& entry : Registry()) {
    if (entry.Tag == tag) return entry.Factory(incoming);
  }
  return nullptr;
}

std::vector<std::string> RegisteredActionTags() {
  std::vector<std::string> tags;
  for (const TRegistration& entry : Registry())
    tags.push_back(entry.Tag);
  return tags;
}

void RegisterEngineActions() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterAction("Tim0", MakeAction<TTransTimerAction>);
    // Both MIDI tags create the same class.
    RegisterAction("MID1", MakeAction<TTransMidiAction>);
    RegisterAction("MID2", MakeAction<TTransMidiAction>);
    RegisterAction("None", MakeAction<TTransNoneAction>);
  });
}

}  // namespace korvane
