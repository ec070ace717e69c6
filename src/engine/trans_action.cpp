/*
 * Supplies defaults for actions: copying goes through the stored text, while matching and
 * executing report false.
 */
#include "engine/trans_action.h"

namespace korvane {

void TTransAction::Assign(const TTransAction& source) {
  LoadFromString(source.SaveToString());
}

bool TTransAction::MatchIncoming(TTransEventRec&) {
  return false;
}

bool TTransAction::ExecuteOutgoing(TTransExecRec&) {
  return false;
}

}  // namespace korvane
