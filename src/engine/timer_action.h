#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/trans_action.h"
#include "engine/variables.h"

namespace korvane {

// "Tim0": starts or kills a named timer, or, as a trigger, matches the firings of the timer of
// its name (names compare ignoring case).
class TTransTimerAction : public TTransAction {
 public:
  enum : uint8_t { kModeStart = 0, kModeKill = 1, kModeOnTimer = 2 };

  explicit TTransTimerAction(bool incoming) : TTransAction(incoming) { Clear(); }

  void Clear() override;
  void Assign(const TTransAction& source) override;
  std::unique_ptr<TTransAction> Clone() const override;
  std::string SaveToString() const override;
  size_t LoadFromString(std::string_view text) override;
  std::string GetDescription() const override;
  // Runs on the timer thread; allocates nothing.
  bool MatchIncoming(TTransEventRec& event) override;
  bool ExecuteOutgoing(TTransExecRec& record) override;
  int GetKind() const override { return kKindTimer; }
  int GetThreadLevel() const override { return 1; }
  int GetDirections() const override { return kDirectionIncoming | kDirectionOutgoing; }

  // Stores the trimmed name with its id in the process-wide timer names.
  void SetName(std::string_view name);
  const std::string& Name() const { return name_; }
  int32_t NameId() const { return nameId_; }

  TOperand InitialDelay;  // ms until the first firing
  TOperand RepeatDelay;   // ms between firings
  TOperand Count;         // firings; a literal of 0 or less fires without end
  uint8_t Mode = kModeStart;

 private:
  template <class TOut>
  void Describe(TOut& out) const;

  std::string name_;
  int32_t nameId_ = 0;
};

// Told when a timer action's name gets another id, so that the projects can list the timer
// names in use. Called on the thread that sets the name, under a lock: it must not add or
// remove hooks. Add returns the handle to remove the hook by.
using TTimerNameHook =
    std::function<void(const TTransTimerAction& action, const std::string& name, int32_t id)>;
int AddTimerNameHook(TTimerNameHook hook);
void RemoveTimerNameHook(int handle);

}  // namespace korvane
