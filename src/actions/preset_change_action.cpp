/*
 * Handles preset switching in both directions: as a trigger it compares a preset's activation or
 * deactivation with the stored condition, and as an outgoing action it passes a command to the
 * handler set in the context. ChangeType selects a number operand, a name or neither, and
 * UsesNumber makes the number choice alike for saving, loading and sending. The name is held in
 * its shown form and turned back to its text form where it is saved, compared or sent.
 */
#include "actions/preset_change_action.h"

#include <utility>

#include "base/errors.h"
#include "base/text_helpers.h"
#include "engine/always_active_name.h"
#include "engine/event_records.h"
#include "engine/line_buffer.h"
#include "engine/trans_list.h"
#include "engine/translate_params.h"

namespace korvane {

namespace {

constexpr size_t kLogLineSize = 512;
constexpr const char* kCorrupt = "corrupt preset change action";
constexpr int kLastType = 9;
// Used in place of missing locals or globals, so that an operand can still be resolved.
const TLocals kZeroLocals{};
const TGlobals kZeroGlobals{};

}  // namespace

TTransPresetChangeAction::TTransPresetChangeAction(bool incoming, uint8_t type, TOperand number,
                                                   std::string_view name)
    : TTransAction(incoming),
      ChangeType(type),
      PresetName(AlwaysActiveDisplayName(name)),
      PresetNumber(number) {}

void TTransPresetChangeAction::Assign(const TTransAction& source) {
  const auto* change = dynamic_cast<const TTransPresetChangeAction*>(&source);
  if (change == nullptr) return;
  ChangeType = change->ChangeType;
  PresetName = change->PresetName;
  PresetNumber = change->PresetNumber;
}

// IsIncoming goes through the constructor because Assign copies the preset fields but not the
// direction.
std::unique_ptr<TTransAction> TTransPresetChangeAction::Clone() const {
  auto copy = std::make_unique<TTransPresetChangeAction>(IsIncoming);
  copy->Assign(*this);
  return copy;
}

std::string TTransPresetChangeAction::SaveToString() const {
  std::string text = "Pres" + HexField(ChangeType, 2, 2);
  if (UsesNumber(ChangeType)) return text + OperandText(PresetNumber);
  // Types that need neither name nor number, such as kNext, also write the name, because the
  // loader expects a counted string after every type without a number.
  return text + WriteCounted(AlwaysActiveTextName(PresetName));
}

size_t TTransPresetChangeAction::LoadFromString(std::string_view text) {
  if (text.size() < 7 || text.substr(0, 4) != "Pres") throw EReadError(kCorrupt);
  const int32_t type = ReadHexAt(text, 5, 2);
  // kLastType must grow with the enum, or newly added types are refused as corrupt.
  if (type < 0 || type > kLastType) throw EReadError(kCorrupt);

  // Filled first and stored only after the whole record has been read, so an error on the way
  // leaves the action unchanged. Whichever of the two the type does not use is reset.
  TOperand number;
  std::string name;
  size_t used = 0;
  if (UsesNumber(static_cast<uint8_t>(type))) {
    TOperandRead read = ReadOperand(text, 7);
    if (read.Used == 0) throw EReadError(kCorrupt);
    number = read.Operand;
    used = read.Used;
  } else {
    auto [read, readUsed] = ReadCounted(text, 7);
    name = AlwaysActiveDisplayName(read);
    used = readUsed;
  }
  ChangeType = static_cast<uint8_t>(type);
  PresetName = std::move(name);
  PresetNumber = number;
  // The operand or name starts at position 7, so the tag and the two type digits add 6 to its
  // length.
  return 6 + used;
}

// The caller decides where the pieces go: GetDescription joins them in a string, MatchIncoming
// puts them straight into a line buffer on the stack.
template <class TAppend>
void TTransPresetChangeAction::Describe(TAppend&& append) const {
  auto named = [&](std::string_view head) {
    append(head);
    append("\"");
    append(PresetName);
    append("\"");
  };
  auto numbered = [&](std::string_view head) {
    append(head);
    append(OperandText(PresetNumber));
  };
  switch (ChangeType) {
    case kNext:
      return append("activate only next preset");
    case kPrevious:
      return append("activate only previous preset");
    case kSelectByName:
      return named("activate only preset ");
    case kSelectByNumber:
      return numbered("activate only preset number ");
    case kActivateByName:
      return named("activate preset ");
    case kActivateByNumber:
      return numbered("activate preset number ");
    case kDeactivateByName:
      return named("deactivate preset ");
    case kDeactivateByNumber:
      return numbered("deactivate preset number ");
    case kActivateThis:
      return append(IsIncoming ? "on activation of this preset" : "activate this preset");
    case kDeactivateThis:
      return append(IsIncoming ? "on deactivation this preset" : "deactivate this preset");
    default:
      return;
  }
}

std::string TTransPresetChangeAction::GetDescription() const {
  std::string text;
  Describe([&](std::string_view piece) { text += piece; });
  return text;
}

bool TTransPresetChangeAction::MatchIncoming(TTransEventRec& event) {
  const bool activated = event.Param != 0;
  // The kind of event this type waits for. With kActivateByNumber and a Param of 0 the entry is
  // refused even when the index is equal. Types not listed here want a deactivation or are turned
  // away by the switch.
  const bool wantActivated = ChangeType == kActivateByName || ChangeType == kActivateByNumber ||
                             ChangeType == kActivateThis;
  bool matched = false;
  switch (ChangeType) {
    case kActivateByName:
    case kDeactivateByName:
      matched = SameText(event.PresetName, AlwaysActiveTextName(PresetName));
      break;
    case kActivateByNumber:
    case kDeactivateByNumber: {
      const TGlobals& globals = event.Context != nullptr ? event.Context->Globals : kZeroGlobals;
      // A preset no longer in the project (index -1) has no number to match.
      matched = event.ChangedPresetIndex >= 0 &&
                event.ChangedPresetIndex == Resolve(PresetNumber, event.Locals, globals);
      break;
    }
    case kActivateThis:
    case kDeactivateThis:
      matched = event.ChangedPresetIndex == event.PresetIndex;
      break;
    // Next, previous and the two select types are commands and match no event.
    default:
      return false;
  }
  if (!matched || activated != wantActivated) return false;

  if (event.Context != nullptr && event.Context->IsLogging()) {
    TLineBuffer<kLogLineSize> line;
    Describe([&](std::string_view piece) { line.Append(piece); });
    // The description says only "this preset", so the log line adds a name to it.
    if ((ChangeType == kActivateThis || ChangeType == kDeactivateThis) && event.Preset != nullptr)
      line.Append(" (").Append(event.Preset->Name).Append(")");
    event.Context->LogIn(event, line.View());
  }
  return true;
}

bool TTransPresetChangeAction::ExecuteOutgoing(TTransExecRec& record) {
  TGlobalTranslateParams* context = record.Context;
  // Without a context or a handler nothing is logged and the caller gets false.
  if (context == nullptr || !context->PresetCommandHandler) return false;
  const TLocals& locals = record.Locals != nullptr ? *record.Locals : kZeroLocals;
  // Resolved at the moment of sending, so a variable operand passes its current value. Types
  // without a number pass 0.
  const int32_t number =
      UsesNumber(ChangeType) ? Resolve(PresetNumber, locals, context->Globals) : 0;
  if (context->IsLogging()) context->LogOut(record, GetDescription());
  context->PresetCommandHandler(this, ChangeType, number,
                                std::string(AlwaysActiveTextName(PresetName)));
  return true;
}

}  // namespace korvane
