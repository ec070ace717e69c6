#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/trans_action.h"

namespace korvane {

// "EnDi": switches processing off or on; as a trigger, matches the special events for
// processing disabled, processing enabled and project opened.
class TTransEnableAction : public TTransAction {
 public:
  enum : uint8_t { kDisable = 0, kEnable = 1, kProjectOpened = 2 };

  explicit TTransEnableAction(bool incoming) : TTransAction(incoming) {}
  TTransEnableAction(bool incoming, uint8_t code) : TTransAction(incoming), EnableCode(code) {}

  void Clear() override {}
  void Assign(const TTransAction& source) override;
  std::unique_ptr<TTransAction> Clone() const override;
  std::string SaveToString() const override;
  size_t LoadFromString(std::string_view text) override;
  std::string GetDescription() const override { return std::string(Description()); }
  bool MatchIncoming(TTransEventRec& event) override;
  // Runs on the thread of the triggering event; allocates nothing.
  bool ExecuteOutgoing(TTransExecRec& record) override;
  int GetKind() const override { return kKindEnable; }
  int GetThreadLevel() const override { return 0; }
  int GetDirections() const override { return kDirectionIncoming | kDirectionOutgoing; }

  uint8_t EnableCode = kDisable;

 private:
  std::string_view Description() const;
};

}  // namespace korvane
