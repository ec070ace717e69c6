#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/trans_action.h"
#include "engine/variables.h"

namespace korvane {

// "Pres": switches presets (next, previous, by name, by number); as a trigger, matches the
// activation or deactivation of a preset by name, by number or of the entry's own preset.
class TTransPresetChangeAction : public TTransAction {
 public:
  enum : uint8_t {
    kNext = 0,
    kPrevious = 1,
    kSelectByName = 2,
    kSelectByNumber = 3,
    kActivateByName = 4,
    kActivateByNumber = 5,
    kDeactivateByName = 6,
    kDeactivateByNumber = 7,
    kActivateThis = 8,
    kDeactivateThis = 9,
  };

  explicit TTransPresetChangeAction(bool incoming) : TTransAction(incoming) {}
  // The name takes its shown form.
  TTransPresetChangeAction(bool incoming, uint8_t type, TOperand number, std::string_view name);

  void Clear() override {}
  void Assign(const TTransAction& source) override;
  std::unique_ptr<TTransAction> Clone() const override;
  std::string SaveToString() const override;
  size_t LoadFromString(std::string_view text) override;
  std::string GetDescription() const override;
  // Runs on the thread that switched the preset; allocates nothing while logging is off.
  bool MatchIncoming(TTransEventRec& event) override;
  // Main thread.
  bool ExecuteOutgoing(TTransExecRec& record) override;
  int GetKind() const override { return kKindPresetChange; }
  int GetThreadLevel() const override { return 3; }
  int GetDirections() const override { return kDirectionIncoming | kDirectionOutgoing; }

  static bool UsesNumber(uint8_t type) {
    return type == kSelectByNumber || type == kActivateByNumber || type == kDeactivateByNumber;
  }

  uint8_t ChangeType = kNext;
  // In its shown form: "(always active)" reads as "[always active]".
  std::string PresetName;
  TOperand PresetNumber;

 private:
  // Hands the description to `append` piece by piece.
  template <class TAppend>
  void Describe(TAppend&& append) const;
};

}  // namespace korvane
