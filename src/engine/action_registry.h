#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/trans_action.h"

namespace korvane {

using TActionFactory = std::unique_ptr<TTransAction> (*)(bool incoming);

// The tag registry is filled once at start-up, before any project is read, and only read
// afterwards (from any thread).
void RegisterAction(std::string_view tag, TActionFactory factory);

// A new action for the first registered tag equal to the text's first four characters
// (case-sensitive), with nothing read yet; none for an unregistered tag.
std::unique_ptr<TTransAction> CreateAction(std::string_view text, bool incoming);

// The registered tags in registration order.
std::vector<std::string> RegisteredActionTags();

// Registers the action classes of the translation engine ("MID1", "MID2", "None", ...) in
// their place of the registration order. Safe to call more than once.
void RegisterEngineActions();

template <class T>
std::unique_ptr<TTransAction> MakeAction(bool incoming) {
  return std::make_unique<T>(incoming);
}

}  // namespace korvane
