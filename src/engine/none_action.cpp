/*
 * Implements cloning, loading and execution of the do-nothing action.
 */
#include "engine/none_action.h"

#include "base/errors.h"

namespace korvane {

std::unique_ptr<TTransAction> TTransNoneAction::Clone() const {
  return std::make_unique<TTransNoneAction>(IsIncoming);
}

// Text shorter than four characters fails too; whatever follows the word is not examined.
size_t TTransNoneAction::LoadFromString(std::string_view text) {
  if (text.substr(0, 4) != "None") throw EReadError("corrupt none action");
  return 4;
}

bool TTransNoneAction::ExecuteOutgoing(TTransExecRec&) {
  return true;
}

}  // namespace korvane
