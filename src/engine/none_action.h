/*
 * Declares an action without state of its own: cloning needs just the direction flag, and the
 * saved form is a fixed word.
 */
#pragma once

#include "engine/trans_action.h"

namespace korvane {

// "None": an outgoing action that does nothing.
class TTransNoneAction : public TTransAction {
 public:
  explicit TTransNoneAction(bool incoming) : TTransAction(incoming) {}

  void Clear() override {}
  std::unique_ptr<TTransAction> Clone() const override;
  // LoadFromString accepts only text that starts with this word, so the two must change together.
  std::string SaveToString() const override { return "None"; }
  size_t LoadFromString(std::string_view text) override;
  std::string GetDescription() const override { return "(none)"; }
  bool ExecuteOutgoing(TTransExecRec& record) override;
  int GetKind() const override { return kKindNone; }
  int GetThreadLevel() const override { return 0; }
  int GetDirections() const override { return kDirectionOutgoing; }
};

}  // namespace korvane
