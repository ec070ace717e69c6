#pragma once

#include <string>

#include "engine/trans_action.h"

namespace korvane {

// An action this program cannot interpret: it keeps its text unchanged so that a project
// read and written again loses nothing.
class TTransUnknownAction : public TTransAction {
 public:
  explicit TTransUnknownAction(bool incoming) : TTransAction(incoming) {}

  void Clear() override { Text.clear(); }
  void Assign(const TTransAction& source) override;
  std::unique_ptr<TTransAction> Clone() const override;
  std::string SaveToString() const override { return Text; }
  size_t LoadFromString(std::string_view text) override;
  std::string GetDescription() const override;
  std::string GetShortDescription() const override;
  int GetKind() const override { return kKindUnknown; }
  int GetThreadLevel() const override { return 2; }
  int GetDirections() const override { return kDirectionIncoming | kDirectionOutgoing; }

  std::string Text;
};

}  // namespace korvane
