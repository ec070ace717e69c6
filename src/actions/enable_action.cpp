/*
 * Turns the processing switch from an outgoing action, and matches special events by the same
 * one-byte code when used as a trigger. The code is stored as two hex digits after the tag, and
 * loading accepts only the known values. Log texts for matches come from the same description the
 * user interface can ask for.
 */
#include "actions/enable_action.h"

#include "base/errors.h"
#include "base/text_helpers.h"
#include "engine/event_records.h"
#include "engine/translate_params.h"

namespace korvane {

namespace {

constexpr const char* kCorrupt = "corrupt enable/disable action";

}  // namespace

void TTransEnableAction::Assign(const TTransAction& source) {
  if (const auto* enable = dynamic_cast<const TTransEnableAction*>(&source))
    EnableCode = enable->EnableCode;
}

std::unique_ptr<TTransAction> TTransEnableAction::Clone() const {
  return std::make_unique<TTransEnableAction>(IsIncoming, EnableCode);
}

std::string TTransEnableAction::SaveToString() const {
  return "EnDi" + HexField(EnableCode, 2, 2);
}

size_t TTransEnableAction::LoadFromString(std::string_view text) {
  if (text.size() < 6 || text.substr(0, 4) != "EnDi") throw EReadError(kCorrupt);
  // Positions count from 1, so the digits after the four-character tag start at 5. "EnDi01" gives
  // 1, while "EnDi03" throws before EnableCode is touched.
  const int32_t code = ReadHexAt(text, 5, 2);
  if (code < kDisable || code > kProjectOpened) throw EReadError(kCorrupt);
  EnableCode = static_cast<uint8_t>(code);
  return 6;
}

std::string_view TTransEnableAction::Description() const {
  switch (EnableCode) {
    case kDisable:
      return "Disable Processing";
    case kEnable:
      return "Enable Processing";
    case kProjectOpened:
      return "Project Opened";
    default:
      return {};
  }
}

bool TTransEnableAction::MatchIncoming(TTransEventRec& event) {
  if (event.Param != EnableCode) return false;
  if (event.Context != nullptr) event.Context->LogIn(event, Description());
  return true;
}

bool TTransEnableAction::ExecuteOutgoing(TTransExecRec& record) {
  TGlobalTranslateParams* context = record.Context;
  // Without a context there is no processing switch to turn.
  if (context == nullptr) return false;
  // Project Opened leaves the switch alone. The log line reads the state back afterwards, so this
  // has to run first.
  if (EnableCode == kDisable || EnableCode == kEnable)
    context->SetProcessingEnabled(EnableCode == kEnable);
  context->LogOut(record,
                  context->ProcessingEnabled() ? "enabled processing" : "disabled processing");
  return true;
}

}  // namespace korvane
