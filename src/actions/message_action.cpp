/*
 * Stores a window message in text form and posts it to a target window. The message is given by a
 * number operand or by a registered name; with a name, MessageId only holds the number that the
 * window system returned for it. On execution the operands are resolved against the record's
 * locals and the context's globals, the target window is looked up, and the message is posted. A
 * failure on this path returns false, and it is logged if logging is on.
 */
#include "actions/message_action.h"

#include <utility>

#include "base/text_helpers.h"
#include "engine/event_records.h"
#include "engine/line_buffer.h"
#include "engine/translate_params.h"
#include "platform/window_system.h"

namespace korvane {

namespace {

constexpr size_t kLogLineSize = 512;
constexpr size_t kErrorTextSize = 400;
// Used when a record has no locals or no context, so that Resolve still gets valid references.
const TLocals kZeroLocals{};
const TGlobals kZeroGlobals{};

int32_t RegisteredNumber(std::string_view name) {
  TWindowSystem* windows = GetWindowSystem();
  // Without a window system the number is 0, and MessageNumber can ask again later.
  return windows != nullptr ? static_cast<int32_t>(windows->RegisterMessage(name)) : 0;
}

}  // namespace

void TTransMessageAction::Clear() {
  MessageId = {};
  WParam = {};
  LParam = {};
  RegisteredName.clear();
  MessageCaption.clear();
  Target.Clear();
}

void TTransMessageAction::Assign(const TTransAction& source) {
  const auto* message = dynamic_cast<const TTransMessageAction*>(&source);
  if (message == nullptr) return;
  MessageId = message->MessageId;
  WParam = message->WParam;
  LParam = message->LParam;
  // Comes after the copy of MessageId because a non-empty name replaces it with a freshly
  // registered number, while an empty name leaves it alone.
  SetRegisteredName(message->RegisteredName);
  MessageCaption = message->MessageCaption;
  Target.Assign(message->Target);
}

std::unique_ptr<TTransAction> TTransMessageAction::Clone() const {
  auto copy = std::make_unique<TTransMessageAction>(IsIncoming);
  copy->Assign(*this);
  return copy;
}

void TTransMessageAction::SetRegisteredName(std::string_view name) {
  RegisteredName = name;
  if (!RegisteredName.empty()) MessageId = {TOperand::kLiteral, RegisteredNumber(RegisteredName)};
}

std::string TTransMessageAction::SaveToString() const {
  std::string text = "SMsg";
  if (!RegisteredName.empty()) {
    // The name is saved in place of the number, which is registered again on loading.
    text += "|R" + WriteCounted(RegisteredName);
  } else {
    text += "|D" + OperandText(MessageId);
  }
  text += "|W" + OperandText(WParam) + "|L" + OperandText(LParam);
  if (!MessageCaption.empty()) text += "|C" + WriteCounted(MessageCaption);
  return text + "|T" + Target.SaveToString();
}

size_t TTransMessageAction::LoadFromString(std::string_view text) {
  // The caption and the target may be absent from the text, so old values must not remain.
  Clear();
  // Positions count from 1, so 5 is the first character behind the tag; without the tag, reading
  // starts at the first character.
  size_t position = StartsWith(text, "SMsg", false) ? 5 : 1;
  bool failed = false;
  bool haveId = false;
  bool haveW = false;
  bool haveL = false;
  auto readOperand = [&](TOperand& operand, bool& have) {
    const TOperandRead read = ReadOperand(text, position);
    // An operand that takes up no characters counts as malformed and ends the loop.
    if (read.Used == 0) {
      failed = true;
      return;
    }
    operand = read.Operand;
    have = true;
    position += read.Used;
  };
  // A field needs its two-character marker and at least one character of value. With 20 characters
  // and position 18, 20 + 1 - 18 = 3 are left, just enough.
  while (!failed && text.size() + 1 - position >= 3) {
    const std::string_view marker = text.substr(position - 1, 2);
    position += 2;
    if (marker == "|D") {
      readOperand(MessageId, haveId);
    } else if (marker == "|W") {
      readOperand(WParam, haveW);
    } else if (marker == "|L") {
      readOperand(LParam, haveL);
    } else if (marker == "|R") {
      auto [name, used] = ReadCounted(text, position);
      SetRegisteredName(name);
      // A registered name satisfies the need for a message id just as "|D" does.
      haveId = true;
      position += used;
    } else if (marker == "|C") {
      auto [caption, used] = ReadCounted(text, position);
      MessageCaption = std::move(caption);
      position += used;
    } else if (marker == "|T") {
      position += Target.LoadFromString(text, position);
    } else {
      failed = true;
    }
  }
  // The id and both parameters are required. A result of 0 means failure, and the members may then
  // hold the fields read up to that point.
  if (failed || !haveId || !haveW || !haveL) return 0;
  // Position is one past the last character read: a text of 20 characters read to its end leaves
  // 21 and returns 20.
  return position - 1;
}

std::string TTransMessageAction::GetDescription() const {
  if (!MessageCaption.empty()) return "Window Message \"" + MessageCaption + "\"";
  return (RegisteredName.empty() ? OperandText(MessageId) : RegisteredName) + "," +
         OperandText(WParam) + "," + OperandText(LParam);
}

int32_t TTransMessageAction::MessageNumber(const TLocals& locals, const TGlobals& globals) {
  // Without a name MessageId is only read here, so this path takes no lock.
  if (RegisteredName.empty()) return Resolve(MessageId, locals, globals);
  // The dispatcher and the main thread may both send it.
  std::lock_guard lock(registering_);
  // Catches up on the registration if MessageId is still a default operand. The lock also covers
  // the Resolve below, which reads what this line may write.
  if (MessageId == TOperand{}) MessageId = {TOperand::kLiteral, RegisteredNumber(RegisteredName)};
  return Resolve(MessageId, locals, globals);
}

bool TTransMessageAction::ExecuteOutgoing(TTransExecRec& record) {
  TGlobalTranslateParams* context = record.Context;
  const bool logging = context != nullptr && context->IsLogging();
  const char* caption = MessageCaption.c_str();
  TLineBuffer<kLogLineSize> line;

  if (!Target.IsDefined()) {
    if (logging) {
      line.Appendf("Error sending Windows message %s: target window not fully defined", caption);
      context->LogOut(record, line.View());
    }
    return false;
  }
  const TLocals& locals = record.Locals != nullptr ? *record.Locals : kZeroLocals;
  const TGlobals& globals = context != nullptr ? context->Globals : kZeroGlobals;
  const int32_t lParam = Resolve(LParam, locals, globals);
  const int32_t wParam = Resolve(WParam, locals, globals);
  const int32_t message = MessageNumber(locals, globals);

  TWindowSystem* windows = GetWindowSystem();
  // The handle is read only after Find has succeeded; the null test comes first so that no search
  // is made without a window system.
  if (windows == nullptr || !Target.Find()) {
    if (logging) {
      line.Appendf("Error sending Windows message %s: could not get HWND !", caption);
      context->LogOut(record, line.View());
    }
    return false;
  }
  const TWindowHandle handle = Target.Handle;
  const TPostResult result =
      windows->PostMessage(handle, static_cast<uint32_t>(message), wParam, lParam);
  if (logging) {
    line.Appendf("%s Windows message %s: HWND=%d, message=%d, wParam=%d, lParam=%d",
                 result.Posted ? "Sent" : "Error sending", caption, static_cast<int32_t>(handle),
                 message, wParam, lParam);
    context->LogOut(record, line.View());
    char error[kErrorTextSize];
    // The error text is fetched only for a failed post while logging, and it goes out as a second
    // log line.
    if (!result.Posted && windows->ErrorText(result.ErrorCode, error, sizeof error) > 0) {
      TLineBuffer<kLogLineSize> reported;
      reported.Append("Reported error: ").Append(error);
      context->LogOut(record, reported.View());
    }
  }
  return result.Posted;
}

}  // namespace korvane
