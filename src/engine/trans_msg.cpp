/*
 * Builds a translator entry from text, tests events against it, runs its outgoing action and
 * writes it back as text. SetActions tries each side as a known action and puts an unrecognised
 * one in its place where that fails, so both sides are filled afterwards. ReadOptions restores
 * flags and rules and keeps an unreadable rest for GetOptionsText to append. Match and Execute
 * change no field of the entry but the match counter, while the atomic flags may change under
 * them. Copies are deep: a clone shares no action or rules object with its source.
 */
#include "engine/trans_msg.h"

#include <array>
#include <exception>
#include <optional>

#include "base/activity_flags.h"
#include "base/text_helpers.h"
#include "engine/action_registry.h"
#include "engine/event_records.h"
#include "engine/unknown_action.h"
#include "engine/variables.h"

namespace korvane {

namespace {

// Accepts two hex digits or a variable name. The caller must pass at least two characters, because
// both are indexed unchecked.
bool IsPatternPair(std::string_view pair) {
  return (IsHexDigit(pair[0]) && IsHexDigit(pair[1])) || VariableIndex(pair) >= 0;
}

// Texts saved by hand or by old versions may give a MIDI pattern without its tag; blanks
// between the first tokens do not count.
bool IsBareMidiPattern(std::string_view text) {
  std::string head(text);
  // Only blanks among the first four characters go: "90 40 7F" becomes "9040 7F", whose next blank
  // is at 4 and ends the loop. With no blank left, find gives npos, which ends it too.
  for (size_t space = head.find(' '); space < 4; space = head.find(' '))
    head.erase(space, 1);
  return head.size() >= 4 && IsPatternPair(std::string_view(head).substr(0, 2)) &&
         IsPatternPair(std::string_view(head).substr(2, 2));
}

// The action a text names, read from that text; none when nothing usable came of it.
std::unique_ptr<TTransAction> ReadAction(std::string_view text, bool incoming,
                                         const TErrorCallback& onError) {
  if (text.empty()) return nullptr;
  std::unique_ptr<TTransAction> action = CreateAction(text, incoming);
  // The tag only selects the action to create; LoadFromString below still gets the text as
  // written, without a tag.
  if (!action && IsBareMidiPattern(text)) action = CreateAction("MID1", incoming);
  int side = incoming ? kDirectionIncoming : kDirectionOutgoing;
  // GetDirections is a bit mask; an action lacking the bit of this side is treated like an unknown
  // one.
  if (!action || (action->GetDirections() & side) == 0) return nullptr;
  try {
    action->LoadFromString(text);
  } catch (const std::exception& error) {
    if (onError) onError(error.what());
    return nullptr;
  }
  return action;
}

std::unique_ptr<TTransAction> Unrecognised(std::string_view text, bool incoming,
                                           const TErrorCallback& onError) {
  // An empty text is a side left blank, not damage, so it gives an unrecognised action without a
  // report.
  if (onError && !text.empty()) {
    onError(std::string(incoming ? "Incoming" : "Outgoing") +
            " Action corrupt or not supported: " + std::string(text.substr(0, 4)));
  }
  auto action = std::make_unique<TTransUnknownAction>(incoming);
  action->LoadFromString(text);
  return action;
}

// A missing action and an unrecognised one both count as none.
bool HasAction(const std::unique_ptr<TTransAction>& action) {
  return action && action->GetKind() != kKindUnknown;
}

std::unique_ptr<TTransAction> CloneOf(const std::unique_ptr<TTransAction>& action) {
  return action ? action->Clone() : nullptr;
}

// None for a block without rules: an entry has rules or none.
std::unique_ptr<TTransStepMath> CopyOf(const TTransStepMath* rules) {
  if (rules == nullptr || rules->Count() == 0) return nullptr;
  auto copy = std::make_unique<TTransStepMath>();
  copy->Assign(*rules);
  return copy;
}

// Empty for a missing action.
std::string TextOf(const std::unique_ptr<TTransAction>& action,
                   std::string (TTransAction::*text)() const) {
  return action ? ((*action).*text)() : std::string();
}

const char* FlagText(bool flag) {
  return flag ? "01" : "00";
}

// WriteLines and ReadLines address these by index (0 name, 1 incoming, 2 outgoing, 3 options), so
// a change of order must be made in both.
constexpr std::array<std::string_view, 4> kLinePrefixes = {
    "Name=", "Incoming=", "Outgoing=", "Options="};

}  // namespace

TTransMsg::TTransMsg(std::string name) : Name(std::move(name)) {}

// The name stays empty here, and a preset's Insert refuses the entry until one is set.
TTransMsg::TTransMsg(std::string_view incomingText, const TErrorCallback& onError,
                     std::string_view optionsText, std::string_view outgoingText) {
  SetActions(incomingText, outgoingText, onError);
  if (!optionsText.empty()) ReadOptions(optionsText, onError);
}

TEntryRef TTransMsg::Clone() const {
  // The name is passed in here because Assign leaves it alone.
  TEntryRef copy = TEntryRef::Make(Name);
  copy->Assign(this);
  return copy;
}

void TTransMsg::Assign(const TTransMsg* source) {
  if (source == this) return;
  if (source == nullptr) {
    ResetOptions();
    Incoming.reset();
    Outgoing.reset();
    Rules.reset();
    return;
  }
  Active = source->Active.load();
  OutputOriginal = source->OutputOriginal.load();
  Stop = source->Stop.load();
  ExtraOptions = source->ExtraOptions;
  Incoming = CloneOf(source->Incoming);
  Outgoing = CloneOf(source->Outgoing);
  Rules = CopyOf(source->Rules.get());
}

void TTransMsg::SetActions(std::string_view incomingText, std::string_view outgoingText,
                           const TErrorCallback& onError) {
  Rules.reset();
  Incoming.reset();
  Outgoing.reset();
  Incoming = ReadAction(incomingText, true, onError);
  Outgoing = ReadAction(outgoingText, false, onError);
  // A text whose load raised is reported twice: first with the action's own error, then with the
  // general message from here.
  if (!Incoming) Incoming = Unrecognised(incomingText, true, onError);
  if (!Outgoing) Outgoing = Unrecognised(outgoingText, false, onError);
}

std::string TTransMsg::GetIncomingText() const {
  return TextOf(Incoming, &TTransAction::SaveToString);
}

std::string TTransMsg::GetOutgoingText() const {
  return TextOf(Outgoing, &TTransAction::SaveToString);
}

std::string TTransMsg::GetIncomingDescription() const {
  return TextOf(Incoming, &TTransAction::GetDescription);
}

std::string TTransMsg::GetOutgoingDescription() const {
  return TextOf(Outgoing, &TTransAction::GetDescription);
}

std::string TTransMsg::GetIncomingShortDescription() const {
  return TextOf(Incoming, &TTransAction::GetShortDescription);
}

std::string TTransMsg::GetOutgoingShortDescription() const {
  return TextOf(Outgoing, &TTransAction::GetShortDescription);
}

std::string TTransMsg::GetOptionsText() const {
  std::string text = "Actv";
  text += FlagText(Active);
  text += "Stop";
  text += FlagText(Stop);
  text += "OutO";
  text += FlagText(OutputOriginal);
  if (HasRules()) text += Rules->SaveToString();
  // Has to come last: ReadOptions stops at the first key it cannot read, so flags or rules written
  // after this text would be taken for more of it.
  text += ExtraOptions;
  return text;
}

void TTransMsg::ReadOptions(std::string_view text, const TErrorCallback& onError) {
  ResetOptions();
  Rules.reset();
  size_t position = 0;
  // `position` still points at the key that failed, so none of it is lost. "Foo1Actv00" fails at
  // 0: the whole text is kept and Active stays at its default, true.
  auto fail = [&](const std::string& reason) {
    ExtraOptions = text.substr(position);
    if (onError) onError("corrupt options: " + reason);
  };
  while (position < text.size()) {
    std::string_view key = text.substr(position, 4);
    if (key == "StMa") {
      auto rules = std::make_unique<TTransStepMath>();
      try {
        // A load that raises leaves `position` unmoved, so the damaged block is kept from its
        // "StMa" key on.
        position += rules->LoadFromString(text.substr(position));
      } catch (const std::exception& error) {
        return fail(error.what());
      }
      // A block without rules is stored as none, the same form CopyOf gives.
      Rules = rules->Count() > 0 ? std::move(rules) : nullptr;
      continue;
    }
    std::atomic<bool>* flag = key == "Actv"   ? &Active
                              : key == "Stop" ? &Stop
                              : key == "OutO" ? &OutputOriginal
                                              : nullptr;
    int32_t value = ReadHexAt(text, position + 5, 2);
    if (flag == nullptr || value < 0) return fail(std::string(text.substr(position)));
    *flag = value > 0;
    position += 6;
  }
}

// The name and the three flags do not count: an entry that is merely switched off is still empty.
bool TTransMsg::IsEmpty() const {
  return !HasAction(Incoming) && !HasOutgoing() && !HasRules() && ExtraOptions.empty();
}

bool TTransMsg::Match(TTransEventRec& event, uint16_t& flags) const {
  if (!Active.load(std::memory_order_relaxed) || !Incoming) return false;
  // The kind is compared first, so MatchIncoming sees only events of its own kind. PassThru and
  // the flags are written after a match only; a failed one leaves them as an earlier entry set
  // them.
  if (Incoming->GetKind() != event.Kind || !Incoming->MatchIncoming(event)) return false;
  event.PassThru = OutputOriginal.load(std::memory_order_relaxed) ? 1 : 0;
  flags |= kActivityMatched;
  MatchCount.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void TTransMsg::Execute(TTransExecRec& record, uint16_t& flags) const {
  // Active is tested here again, apart from Match, so an entry switched off between the two does
  // not run.
  if (!Active.load(std::memory_order_relaxed) || !Outgoing) return;
  try {
    // The bit is added only after the call has returned true, so an action that throws reports no
    // activity.
    if (Outgoing->ExecuteOutgoing(record)) flags |= OutgoingActivity(Outgoing->GetKind());
  } catch (...) {
    // An outgoing action that fails ends only itself.
  }
}

void TTransMsg::WriteLines(std::vector<std::string>& lines) const {
  lines.push_back(std::string(kLinePrefixes[0]) + Name);
  lines.push_back(std::string(kLinePrefixes[1]) + GetIncomingText());
  lines.push_back(std::string(kLinePrefixes[2]) + GetOutgoingText());
  lines.push_back(std::string(kLinePrefixes[3]) + GetOptionsText());
}

bool TTransMsg::ReadLines(const std::vector<std::string>& lines, size_t& position,
                          const TErrorCallback& onError) {
  // Views into `lines`, one per prefix. A repeated prefix overwrites its earlier value and leaves
  // another slot empty, which makes the block fail.
  std::array<std::optional<std::string_view>, kLinePrefixes.size()> values;
  for (size_t i = position; i < position + 4 && i < lines.size(); ++i) {
    for (size_t k = 0; k < kLinePrefixes.size(); ++k) {
      if (StartsWith(lines[i], kLinePrefixes[k], false)) {
        values[k] = std::string_view(lines[i]).substr(kLinePrefixes[k].size());
        break;
      }
    }
  }
  // Moves on even for a failed or cut-off block and may pass the end: from 8 with 10 lines it
  // becomes 12, so callers must compare with the size.
  position += 4;
  for (const auto& value : values) {
    if (!value) return false;
  }
  Assign(nullptr);
  SetActions(*values[1], *values[2], onError);
  ReadOptions(*values[3], onError);
  Name = *values[0];
  return true;
}

void TTransMsg::Release() {
  // fetch_sub gives the count before the decrement. With two holders RefCount is 1: the first
  // Release sees 1 and leaves the entry, the second sees 0 and deletes it. The acquire-release
  // order makes the other holders' earlier writes visible to the destructor.
  if (RefCount.fetch_sub(1, std::memory_order_acq_rel) == 0) delete this;
}

// Leaves Rules alone; Assign and ReadOptions drop them separately.
void TTransMsg::ResetOptions() {
  Active = true;
  OutputOriginal = false;
  Stop = false;
  ExtraOptions.clear();
}

}  // namespace korvane
