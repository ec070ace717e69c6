/*
 * Matches incoming MIDI bytes against a hex pattern with variables, and sends MIDI built from such
 * a pattern. SetPattern compiles the text into literal bytes plus a list of variable positions,
 * which matching and sending then use without parsing again. MatchIncoming compares the literals,
 * gathers a pattern that arrives in several pieces, and stores the bytes at variable positions
 * through Bind; ExecuteOutgoing goes the other way and fills those positions from the variables.
 * Loading, assigning and clearing also pass through SetPattern, which keeps the text and its
 * compiled form in step.
 */
#include "engine/midi_action.h"

#include <algorithm>

#include "base/errors.h"
#include "base/text_helpers.h"
#include "engine/event_records.h"
#include "engine/line_buffer.h"
#include "engine/midi_message_text.h"
#include "engine/midi_port_choice.h"
#include "engine/translate_params.h"
#include "engine/variables.h"
#include "midi/midi_description.h"
#include "midi/midi_send_target.h"

namespace korvane {

namespace {

constexpr size_t kLogLineSize = 512;
constexpr int kMaxShortLength = 3;
constexpr uint8_t kSysexStart = 0xF0;
const TLocals kZeroLocals{};

// Control characters are trimmed at the ends only; inside the text just spaces go, so a tab
// between two bytes stays and becomes part of a token.
std::string WithoutBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
    text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
    text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

}  // namespace

void TTransMidiAction::Clear() {
  Ports.Clear();
  Description.clear();
  SetPattern({});
}

void TTransMidiAction::SetPattern(std::string_view text) {
  std::string pattern = WithoutBlanks(text);
  if (pattern.size() % 2 != 0) throw EReadError("invalid MIDI message");
  // Tokens beyond kMaxTokens are not compiled or checked, though pattern_ keeps the whole text.
  const auto length =
      static_cast<int32_t>(std::min(pattern.size() / 2, static_cast<size_t>(kMaxTokens)));

  std::array<uint8_t, kMaxTokens> literals{};
  std::vector<int32_t> variableAt(static_cast<size_t>(length), -1);
  std::vector<TOutputVariable> outputVariables;
  for (int32_t i = 0; i < length; ++i) {
    std::string_view token = std::string_view(pattern).substr(static_cast<size_t>(i) * 2, 2);
    // Variable names are tried before hex digits. "90MI7F" gives the literals 90, 00 and 7F, with
    // position 1 marked as the variable "MI".
    int variable = VariableIndex(token);
    if (variable >= 0) {
      variableAt[i] = variable;
      outputVariables.push_back({variable, i});
      continue;
    }
    int32_t value = ReadHex(token);
    if (value < 0) throw EReadError("\"" + std::string(token) + "\" is not a valid variable.");
    literals[i] = static_cast<uint8_t>(value);
  }
  if (outputVariables.size() > kMaxVariables) throw EReadError("Too many variables !");

  // Members change only from here on, so a throw above leaves the previous pattern fully in force.
  pattern_ = std::move(pattern);
  template_ = literals;
  templateLength_ = length;
  variableAt_ = std::move(variableAt);
  outputVariables_ = std::move(outputVariables);
  // Bytes gathered so far were matched against the old template and mean nothing for the new one.
  assemblyCount_.store(0, std::memory_order_relaxed);
}

void TTransMidiAction::Assign(const TTransAction& source) {
  const auto* midi = dynamic_cast<const TTransMidiAction*>(&source);
  // An action of another kind leaves this one unchanged.
  if (midi == nullptr) return;
  SetPattern(midi->pattern_);
  Description = midi->Description;
  Ports = midi->Ports;
}

std::unique_ptr<TTransAction> TTransMidiAction::Clone() const {
  // Assign does not copy the direction, so it is given to the constructor.
  auto copy = std::make_unique<TTransMidiAction>(IsIncoming);
  copy->Assign(*this);
  return copy;
}

std::string TTransMidiAction::SaveToString() const {
  std::string text = Ports.Empty() ? "MID1" : "MID2";
  if (!Description.empty()) text += "MIDD" + WriteCounted(Description);
  if (!Ports.Empty()) {
    // Every alias in the list, also one deleted since it was read: the project keeps its name.
    text += "MIDA" + HexField(static_cast<int64_t>(Ports.Count()), 4, 4);
    for (const TMidiAlias* alias : Ports.Items())
      text += WriteCounted(alias->Name);
  }
  // Right behind the tag, a pattern that begins with the variable "MI" and "DD" would read
  // back as a description; the variable's name in lower case cannot.
  if (text.size() == 4 && pattern_.starts_with("MIDD")) return text + "mi" + pattern_.substr(2);
  return text + pattern_;
}

size_t TTransMidiAction::LoadFromString(std::string_view text) {
  size_t at = 0;  // zero-based
  bool withPorts = false;
  if (StartsWith(text, "MID1", false) || StartsWith(text, "MID2", false)) {
    withPorts = text[3] == '2';
    at = 4;
  }
  std::string description;
  if (text.substr(at, 4) == "MIDD") {
    // ReadCounted takes a one-based position: with the tag at zero-based 4, its counted text
    // begins at zero-based 8, which is at + 5.
    auto [read, used] = ReadCounted(text, at + 5);
    description = std::move(read);
    at += 4 + used;
  }
  TMidiAliasList ports;
  if (withPorts && text.substr(at, 4) == "MIDA") {
    if (ReadHexAt(text, at + 5, 4) < 0) {
      // Skips the tag and the four count digits, or whatever is left of them, so that the pattern
      // starts behind them.
      at = std::min(at + 8, text.size());  // an unreadable count names no ports
    } else {
      at += ReadAliasList(ports, text, at + 1, IsIncoming ? kAliasMidiIn : kAliasMidiOut);
    }
  }
  // Comes before the other two members are set: if the pattern is refused, the action keeps its
  // old description and ports as well.
  SetPattern(text.substr(at));
  Description = std::move(description);
  Ports = std::move(ports);
  return text.size();
}

std::string TTransMidiAction::GetDescription() const {
  if (!Description.empty()) return Description;
  std::string text = "MIDI ";
  // "903C7F" becomes "MIDI 90 3C 7F " with a blank at the end.
  for (size_t i = 0; i + 1 < pattern_.size(); i += 2) {
    text.append(pattern_, i, 2);
    text.push_back(' ');
  }
  return text;
}

std::string TTransMidiAction::GetShortDescription() const {
  if (!Description.empty()) return Description;
  return DescribeMidiText(pattern_, true);
}

// The caller makes sure that offset + count stays within the template. Variable positions accept
// whatever byte is there.
bool TTransMidiAction::LiteralsMatch(const uint8_t* data, int32_t count, int32_t offset) const {
  for (int32_t i = 0; i < count; ++i) {
    int32_t position = offset + i;
    if (variableAt_[position] < 0 && template_[position] != data[i]) return false;
  }
  return true;
}

void TTransMidiAction::Bind(const uint8_t* message, TTransEventRec& event) const {
  TGlobalTranslateParams* context = event.Context;
  for (const TOutputVariable& output : outputVariables_) {
    int32_t value = message[output.Position];
    if (context != nullptr) {
      SetVariable(output.Variable, value, event.Locals, context->Globals);
    } else if (output.Variable < kLocalCount) {
      // Globals live in the context, so without one only local variables can be set.
      event.Locals[output.Variable] = value;
    }
  }
}

void TTransMidiAction::LogMatch(const uint8_t* message, TTransEventRec& event) const {
  TLineBuffer<kLogLineSize> line;
  AppendMessageText(line, message, static_cast<size_t>(templateLength_));
  if (!outputVariables_.empty()) line.Append(", ");
  for (const TOutputVariable& output : outputVariables_) {
    line.Appendf(" %s=0x%02X", VariableName(output.Variable).c_str(), message[output.Position]);
  }
  event.Context->LogIn(event, line.View());
}

bool TTransMidiAction::MatchIncoming(TTransEventRec& event) {
  const TMidiAliasList* ports = ChooseWalkPorts(Ports, event.Preset, event.Context, true);
  // No list means no restriction by port.
  if (ports != nullptr && !ports->ContainsPort(event.Param)) return false;
  const uint8_t* data = event.Data;
  const int32_t count = data != nullptr ? event.DataLength : 0;
  if (count < 1) return false;

  int32_t collected = assemblyCount_.load(std::memory_order_relaxed);
  // For the pattern B0 07 40 B0 27 00, the first three-byte message matches at offset 0 and is
  // kept, with no match reported yet; the second is compared at offset 3 and completes it. The
  // length test comes first because LiteralsMatch does not check its range.
  if (collected + count > templateLength_ || !LiteralsMatch(data, count, collected)) {
    // A channel message breaks off a collection; real-time and other system bytes do not.
    if (collected > 0 && count <= kMaxShortLength && data[0] < 0xF0) {
      assemblyCount_.store(0, std::memory_order_relaxed);
    }
    return false;
  }

  const uint8_t* message = data;
  // A message that fills the template by itself skips this block and is read straight from the
  // event's data.
  if (collected > 0 || collected + count < templateLength_) {
    std::copy_n(data, count, assembly_.begin() + collected);
    collected += count;
    if (collected < templateLength_) {
      assemblyCount_.store(collected, std::memory_order_relaxed);
      return false;
    }
    // Reset before binding, so that the next message starts a new collection.
    assemblyCount_.store(0, std::memory_order_relaxed);
    message = assembly_.data();
  }
  // Variables are set only once the whole pattern has matched; a partial match leaves them
  // untouched.
  Bind(message, event);
  if (event.Context != nullptr && event.Context->WillLog()) LogMatch(message, event);
  return true;
}

bool TTransMidiAction::ExecuteOutgoing(TTransExecRec& record) {
  if (templateLength_ == 0) return false;
  TGlobalTranslateParams* context = record.Context;
  const auto length = static_cast<size_t>(templateLength_);

  // Built on the stack rather than in the template, so that threads sending the same action
  // at once do not write over each other's bytes.
  std::array<uint8_t, kMaxTokens> bytes;
  std::copy_n(template_.begin(), length, bytes.begin());
  if (context != nullptr) {
    const TLocals& locals = record.Locals != nullptr ? *record.Locals : kZeroLocals;
    for (const TOutputVariable& output : outputVariables_) {
      // Only the low eight bits are kept: a variable holding 300 is sent as 2C.
      bytes[output.Position] =
          static_cast<uint8_t>(GetVariable(output.Variable, locals, context->Globals));
    }
  }

  bool sent = false;
  if (context != nullptr && context->MidiOut != nullptr) {
    const TMidiAliasList* ports = ChooseWalkPorts(Ports, record.Preset, context, false);
    // A system exclusive template goes whole whatever its length: packed as a short message
    // it would leave as a lone F0.
    if (length <= kMaxShortLength && bytes[0] != kSysexStart) {
      uint32_t message = 0;
      // The first byte goes lowest: 90 3C 7F is packed as 0x7F3C90.
      for (size_t i = 0; i < length; ++i)
        message |= static_cast<uint32_t>(bytes[i]) << (8 * i);
      sent = context->MidiOut->SendShort(ports, message);
    } else {
      sent = context->MidiOut->SendLong(ports, bytes.data(), length);
    }
  }

  // Logged after the attempt so that the line can tell whether the message went out.
  if (context != nullptr && context->WillLog()) {
    TLineBuffer<kLogLineSize> line;
    AppendMessageText(line, bytes.data(), length);
    if (!sent) line.Append(" [port closed]");
    context->LogOut(record, line.View());
  }
  return sent;
}

}  // namespace korvane
