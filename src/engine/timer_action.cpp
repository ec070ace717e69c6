/*
 * Starts, kills or recognises named timers for a translator entry. ExecuteOutgoing hands starts
 * and kills to the process-wide timer manager, and MatchIncoming answers firings by comparing name
 * ids. SetName keeps the name and its id in step and tells the registered hooks when the id
 * changes. Loading parses into locals first and changes the action only once the text has been
 * read, so malformed text leaves it as it was. Describe supplies the wording for both descriptions
 * and log lines.
 */
#include "engine/timer_action.h"

#include <mutex>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/text_helpers.h"
#include "engine/event_records.h"
#include "engine/line_buffer.h"
#include "engine/timer_manager.h"
#include "engine/translate_params.h"

namespace korvane {

namespace {

constexpr size_t kLogLineSize = 512;
constexpr const char* kCorrupt = "Corrupt timer configuration.";
const TLocals kZeroLocals{};
const TGlobals kZeroGlobals{};

// Every live project's hook: each lists the names of its own, and one project going leaves the
// others listening.
struct THooks {
  std::mutex Lock;
  std::vector<std::pair<int, TTimerNameHook>> Slots;
  int NextHandle = 0;
};

THooks& Hooks() {
  static THooks hooks;
  return hooks;
}

struct TTextOut {
  TTextOut& Append(std::string_view text) {
    Text.append(text);
    return *this;
  }
  std::string Text;
};

// An operand at the 1-based position `at`, which moves behind it.
TOperand ReadOperandAt(std::string_view text, size_t& at) {
  TOperandRead read = ReadOperand(text, at);
  if (read.Used == 0) throw EReadError(kCorrupt);
  at += read.Used;
  return read.Operand;
}

// A ":" at the 1-based position `at` with something behind it.
void ReadSeparator(std::string_view text, size_t& at) {
  if (at >= text.size() || text[at - 1] != ':') throw EReadError(kCorrupt);
  ++at;
}

TOperand Literal(int32_t value) {
  return {TOperand::kLiteral, value};
}

}  // namespace

int AddTimerNameHook(TTimerNameHook hook) {
  THooks& hooks = Hooks();
  std::lock_guard lock(hooks.Lock);
  // The first hook is stored under 0 and gets 0 back. The number goes up with each hook, so
  // removing one leaves the handles of the others valid.
  hooks.Slots.emplace_back(hooks.NextHandle, std::move(hook));
  return hooks.NextHandle++;
}

// SetName calls the hooks under the same lock, so once this returns the removed hook is neither
// running nor called again. An unknown handle changes nothing.
void RemoveTimerNameHook(int handle) {
  THooks& hooks = Hooks();
  std::lock_guard lock(hooks.Lock);
  std::erase_if(hooks.Slots, [handle](const auto& slot) { return slot.first == handle; });
}

void TTransTimerAction::SetName(std::string_view name) {
  const std::string_view trimmed = Trim(name);
  const int32_t id = TimerNameSet().Lookup(trimmed, true);
  // The copy is made before name_ is replaced, because the trimmed view may point into name_
  // itself. This also comes before the id test, so a change of case alone, "Beat" to "beat",
  // updates the spelling without calling the hooks.
  name_ = std::string(trimmed);
  if (id == nameId_) return;
  nameId_ = id;
  THooks& hooks = Hooks();
  std::lock_guard lock(hooks.Lock);
  for (const auto& [handle, hook] : hooks.Slots)
    hook(*this, name_, id);
}

void TTransTimerAction::Clear() {
  SetName({});
  InitialDelay = {};
  RepeatDelay = {};
  Count = {};
  Mode = kModeStart;
}

// Another kind of action is ignored and leaves this one untouched. IsIncoming is constant and not
// copied here, so Clone passes it to the constructor.
void TTransTimerAction::Assign(const TTransAction& source) {
  const auto* timer = dynamic_cast<const TTransTimerAction*>(&source);
  if (timer == nullptr) return;
  SetName(timer->name_);
  InitialDelay = timer->InitialDelay;
  RepeatDelay = timer->RepeatDelay;
  Count = timer->Count;
  Mode = timer->Mode;
}

std::unique_ptr<TTransAction> TTransTimerAction::Clone() const {
  auto copy = std::make_unique<TTransTimerAction>(IsIncoming);
  copy->Assign(*this);
  return copy;
}

// Count and delays are stored for a start only; loading either of the other two forms leaves those
// fields as they were.
std::string TTransTimerAction::SaveToString() const {
  switch (Mode) {
    case kModeKill:
      return "Tim0TimK" + WriteCounted(name_);
    case kModeOnTimer:
      return "Tim0TimT" + WriteCounted(name_);
    default:
      return "Tim0TimS" + WriteCounted(name_) + OperandText(Count) + ":" +
             OperandText(InitialDelay) + ":" + OperandText(RepeatDelay);
  }
}

size_t TTransTimerAction::LoadFromString(std::string_view text) {
  if (text.size() <= 8 || text.substr(0, 4) != "Tim0") throw EReadError(kCorrupt);
  const std::string_view form = text.substr(4, 4);
  if (form == "TimK" || form == "TimT") {
    auto [name, used] = ReadCounted(text, 9);
    Mode = form == "TimK" ? kModeKill : kModeOnTimer;
    SetName(name);
    return 8 + used;
  }

  TOperand count;
  TOperand initialDelay;
  TOperand repeatDelay;
  std::string name;
  size_t at = 0;  // 1-based position of the next character
  if (form == "TimS") {
    auto [read, used] = ReadCounted(text, 9);
    name = std::move(read);
    at = 9 + used;
    count = ReadOperandAt(text, at);
    ReadSeparator(text, at);
    initialDelay = ReadOperandAt(text, at);
    ReadSeparator(text, at);
    repeatDelay = ReadOperandAt(text, at);
  } else {
    // The older form: the name, then count and both delays as four hex digits each.
    auto [read, used] = ReadCounted(text, 5);
    name = std::move(read);
    at = 5 + used;
    // After a name that used 6 characters, at is 11, so a text of 22 leaves 22 + 1 - 11 = 12
    // characters, just enough for the three fields; the function then returns 22.
    if (text.size() + 1 - at < 12) throw EReadError(kCorrupt);
    count = Literal(ReadHexAt(text, at, 4));
    initialDelay = Literal(ReadHexAt(text, at + 4, 4));
    repeatDelay = Literal(ReadHexAt(text, at + 8, 4));
    at += 12;
  }
  Mode = kModeStart;
  Count = count;
  InitialDelay = initialDelay;
  RepeatDelay = repeatDelay;
  SetName(name);
  return at - 1;
}

template <class TOut>
void TTransTimerAction::Describe(TOut& out) const {
  switch (Mode) {
    case kModeKill:
      out.Append("Kill timer \"").Append(name_).Append("\"");
      return;
    case kModeOnTimer:
      out.Append("On timer \"").Append(name_).Append("\"");
      return;
    default:
      break;
  }
  // Only a literal count can be judged here, since a variable is resolved when the timer starts. A
  // literal 1 reads as one-shot and 0 as periodic; 3, like a variable, takes the "Timer ... times"
  // wording.
  const bool literalCount = Count.Kind == TOperand::kLiteral;
  if (literalCount && Count.Value == 1) {
    out.Append("One-shot timer \"").Append(name_).Append("\": ");
    out.Append(OperandText(InitialDelay)).Append(" ms delay");
    return;
  }
  if (literalCount && Count.Value <= 0) {
    out.Append("Periodic timer \"").Append(name_).Append("\": ");
  } else {
    out.Append("Timer ").Append(OperandText(Count)).Append(" times \"");
    out.Append(name_).Append("\": ");
  }
  out.Append(OperandText(RepeatDelay)).Append(" ms (initial delay: ");
  out.Append(OperandText(InitialDelay)).Append(" ms)");
}

std::string TTransTimerAction::GetDescription() const {
  TTextOut out;
  Describe(out);
  // A plain return of a member would copy the text, so it is moved out explicitly.
  return std::move(out.Text);
}

bool TTransTimerAction::MatchIncoming(TTransEventRec& event) {
  // The id stands for the name in any case, so one integer comparison is enough on the timer
  // thread.
  if (event.TimerId != nameId_) return false;
  if (event.Context != nullptr && event.Context->IsLogging()) {
    TLineBuffer<kLogLineSize> line;
    Describe(line);
    event.Context->LogIn(event, line.View());
  }
  return true;
}

bool TTransTimerAction::ExecuteOutgoing(TTransExecRec& record) {
  TGlobalTranslateParams* context = record.Context;
  switch (Mode) {
    case kModeStart: {
      // Without a context (a test from the editor) every variable reads 0.
      const bool withVariables = context != nullptr && record.Locals != nullptr;
      TimerManager().StartTimer(*this, withVariables ? *record.Locals : kZeroLocals,
                                context != nullptr ? context->Globals : kZeroGlobals);
      break;
    }
    case kModeKill:
      // The result is not used: killing a timer that was not running still counts as done and is
      // logged.
      TimerManager().Kill(name_);
      break;
    default:
      return false;
  }
  if (context != nullptr && context->IsLogging()) {
    TLineBuffer<kLogLineSize> line;
    Describe(line);
    context->LogOut(record, line.View());
  }
  return true;
}

}  // namespace korvane
