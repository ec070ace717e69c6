/*
 * Turns a block of rules into its stored text and back. Saving writes the tag, the counted name,
 * the rule count in hex and then the rules in order; loading follows the same order, with each
 * rule handing the position where it ended to the next. Positions here count from 0, while
 * ReadCounted and ReadHexAt count from 1, hence the + 1 where they are called.
 */
#include "engine/step_math.h"

#include <stdexcept>
#include <utility>

#include "base/errors.h"
#include "base/text_helpers.h"
#include "engine/rule_scanner.h"
#include "engine/rule_text.h"

namespace korvane {

namespace {

constexpr std::string_view kTag = "StMa";

constexpr TRuleWord kStoredStatements[] = {
    {"goto", kRuleGoto},   {"label", kRuleLabel},     {"skip", kRuleSkip},
    {"sk2ip", kRuleSkip2}, {"execute", kRuleExecute}, {"noexecute", kRuleNoExecute},
};

// The older short form "ifpp<5sn" ends with one of these instead of a statement.
constexpr TRuleWord kShortFormCodes[] = {
    {"sn", kRuleSkip},
    {"ex", kRuleExecute},
    {"no", kRuleNoExecute},
};

[[noreturn]] void CorruptRule() {
  throw EReadError("corrupt rule");
}

std::string_view StoredWord(uint8_t kind) {
  for (const TRuleWord& statement : kStoredStatements) {
    if (statement.Kind == kind) return statement.Word;
  }
  return {};
}

// A rule that skips when pp is below 5 comes out as "if(pp<5)skip". Nothing is put behind a
// statement here, so the reader has to find its end itself.
void WriteRule(const TTransStepMathEntry& rule, std::string& out) {
  if (rule.HasCondition()) {
    out += "if(";
    out += OperandText(rule.Left);
    out += ConditionText(rule.Condition);
    out += OperandText(rule.Right);
    out += ")";
  }
  if (rule.IsAssignment()) {
    WriteRuleText(rule, [&](std::string_view piece) { out += piece; });
    return;
  }
  out += StoredWord(rule.Kind);
  if (rule.Kind == kRuleGoto || rule.Kind == kRuleLabel) out += WriteCounted(rule.LabelName);
}

// Tries the statement words first; text that starts with none of them must be an assignment, or
// the rule is corrupt.
void ReadStatement(TRuleScanner& scanner, TTransStepMathEntry& rule) {
  if (!scanner.KindWord(kStoredStatements, rule.Kind)) {
    if (ReadAssignment(scanner, rule) != TAssignmentRead::kOk) CorruptRule();
    return;
  }
  if (rule.Kind != kRuleGoto && rule.Kind != kRuleLabel) return;
  try {
    auto [name, used] = ReadCounted(scanner.Text(), scanner.Position() + 1);
    // The scanner moves only after the name has been read; a damaged name is reported as a corrupt
    // rule, like other damage inside a rule.
    rule.LabelName = std::move(name);
    scanner.SetPosition(scanner.Position() + used);
  } catch (const EReadError&) {
    CorruptRule();
  }
}

// Reads the rule at the 0-based `position`; returns where it ends.
size_t ReadRule(std::string_view text, size_t position, TTransStepMathEntry& rule) {
  TRuleScanner scanner(text, position, TRuleScanner::kStored);
  if (scanner.Keyword("if(")) {
    // A damaged condition still leaves the statement readable from where it stopped.
    if (ReadCondition(scanner, rule) == TConditionRead::kOk) scanner.Keyword(")");
  } else if (scanner.Keyword("if")) {
    // "if=" begins an assignment to a target spelled "if", so the scanner goes back and
    // ReadStatement reads it whole.
    if (scanner.Peek() == '=') {
      scanner.SetPosition(position);
    } else if (ReadCondition(scanner, rule) == TConditionRead::kOk &&
               scanner.KindWord(kShortFormCodes, rule.Kind)) {
      // "ifpp<5sn" ends here, with "sn" giving kRuleSkip. Without such a code, a full statement is
      // read from where the scanner stopped.
      return scanner.Position();
    }
  }
  ReadStatement(scanner, rule);
  return scanner.Position();
}

}  // namespace

const TTransStepMathEntry& TTransStepMath::Get(size_t index) const {
  if (index >= Entries.size()) throw std::out_of_range("TTransStepMath index out of bounds!");
  return Entries[index];
}

TTransStepMathEntry& TTransStepMath::Get(size_t index) {
  // Casting const away is allowed because this overload runs on a non-const object; the range
  // check stays in one place.
  return const_cast<TTransStepMathEntry&>(std::as_const(*this).Get(index));
}

void TTransStepMath::Clear() {
  Name.clear();
  Entries.clear();
}

void TTransStepMath::Assign(const TTransStepMath& source) {
  if (source.Entries.empty()) {
    Clear();
  } else if (&source != this) {
    *this = source;
  }
}

std::string TTransStepMath::GetDescription() const {
  if (!Name.empty()) return Name;
  return std::to_string(Entries.size()) + " rules";
}

std::string TTransStepMath::SaveToString() const {
  std::string out(kTag);
  out += WriteCounted(Name);
  out += HexField(static_cast<int64_t>(Entries.size()), 4, 4);
  for (const TTransStepMathEntry& rule : Entries)
    WriteRule(rule, out);
  return out;
}

size_t TTransStepMath::LoadFromString(std::string_view text) {
  if (text.size() <= 7 || !text.starts_with(kTag)) CorruptRule();
  TTransStepMath read;
  auto [name, nameUsed] = ReadCounted(text, kTag.size() + 1);
  read.Name = std::move(name);
  // If the name used 6 characters, position is 10: the count is read from the 1-based 11 and the
  // first rule starts at the 0-based 14.
  size_t position = kTag.size() + nameUsed;
  int32_t count = ReadHexAt(text, position + 1, 4);
  if (count < 0) CorruptRule();
  position += 4;
  for (int32_t i = 0; i < count; ++i) {
    TTransStepMathEntry rule;
    position = ReadRule(text, position, rule);
    read.Entries.push_back(std::move(rule));
  }
  *this = std::move(read);
  return position;
}

}  // namespace korvane
