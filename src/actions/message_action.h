#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "actions/target_window.h"
#include "engine/trans_action.h"
#include "engine/variables.h"

namespace korvane {

// "SMsg": posts a window message (a number, or the number the desktop assigns to a registered
// name) with two parameters to a target window of another program.
class TTransMessageAction : public TTransAction {
 public:
  explicit TTransMessageAction(bool incoming) : TTransAction(incoming) {}

  void Clear() override;
  void Assign(const TTransAction& source) override;
  std::unique_ptr<TTransAction> Clone() const override;
  std::string SaveToString() const override;
  // Returns 0 without raising for text it cannot use; the parts read before stay set. Only
  // the target window's and the counted strings' errors are raised.
  size_t LoadFromString(std::string_view text) override;
  std::string GetDescription() const override;
  // Runs on the dispatcher thread, or on the main thread for keystroke events: finding the
  // window and registering the message talk to the desktop, which a MIDI thread must not wait
  // for.
  bool ExecuteOutgoing(TTransExecRec& record) override;
  int GetKind() const override { return kKindWindowMessage; }
  int GetThreadLevel() const override { return 1; }
  int GetDirections() const override { return kDirectionOutgoing; }

  // Registers a non-empty name and makes its number the constant MessageId.
  void SetRegisteredName(std::string_view name);

  TOperand MessageId;
  TOperand WParam;
  TOperand LParam;
  std::string RegisteredName;
  std::string MessageCaption;
  TTargetWindow Target;

 private:
  // The number of a name read while there was no desktop, registered by the first send.
  int32_t MessageNumber(const TLocals& locals, const TGlobals& globals);

  std::mutex registering_;
};

}  // namespace korvane
