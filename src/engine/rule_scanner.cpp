/*
 * Walks a position through a rule's text and consumes one piece at a time. A reading method moves
 * on only when its piece is there, so after a false result the caller can try another piece at the
 * same place. ReadCondition and ReadAssignment chain these methods in the order of the syntax and
 * stop at the first piece that is absent.
 */
#include "engine/rule_scanner.h"

#include "base/text_helpers.h"

namespace korvane {

TRuleScanner::TRuleScanner(std::string_view text, size_t position, TMode mode)
    : text_(text), position_(position), mode_(mode) {}

void TRuleScanner::SkipBlanks() {
  // Without the cast, bytes from 128 up would be negative where char is signed, and would be
  // skipped as blanks.
  while (!AtEnd() && static_cast<unsigned char>(text_[position_]) < '!')
    ++position_;
}

void TRuleScanner::Advance(size_t count) {
  position_ += count;
  if (mode_ == kReadable) SkipBlanks();
}

bool TRuleScanner::Keyword(std::string_view word) {
  if (AtEnd() || !StartsWith(text_.substr(position_), word, mode_ == kReadable)) return false;
  Advance(word.size());
  return true;
}

bool TRuleScanner::KindWord(std::span<const TRuleWord> words, uint8_t& kind) {
  for (const TRuleWord& word : words) {
    if (Keyword(word.Word)) {
      kind = word.Kind;
      return true;
    }
  }
  return false;
}

bool TRuleScanner::Operand(TOperand& operand) {
  TOperandRead read = ReadOperand(text_, position_ + 1);
  if (read.Used == 0) return false;
  operand = read.Operand;
  Advance(read.Used);
  return true;
}

bool TRuleScanner::Condition(uint8_t& condition) {
  // The first text that fits wins, so "<=" must come before "<" in kConditionTexts; otherwise the
  // "=" would be left over for the right operand.
  for (uint8_t i = 0; i < kConditionNone; ++i) {
    if (Keyword(kConditionTexts[i])) {
      condition = i;
      return true;
    }
  }
  return false;
}

bool TRuleScanner::Operator(uint8_t& kind) {
  for (uint8_t k = kRuleAdd; k <= kRuleXor; ++k) {
    if (Peek() == kRuleOperators[k]) {
      kind = k;
      Advance(1);
      return true;
    }
  }
  return false;
}

TConditionRead ReadCondition(TRuleScanner& scanner, TTransStepMathEntry& rule) {
  if (!scanner.Operand(rule.Left)) return TConditionRead::kOperandMissing;
  if (!scanner.Condition(rule.Condition)) return TConditionRead::kConditionMissing;
  if (!scanner.Operand(rule.Right)) return TConditionRead::kOperandMissing;
  return TConditionRead::kOk;
}

TAssignmentRead ReadAssignment(TRuleScanner& scanner, TTransStepMathEntry& rule) {
  TOperand target;
  if (!scanner.Operand(target)) return TAssignmentRead::kIncomplete;
  if (target.Kind != TOperand::kVariable) return TAssignmentRead::kTargetNotVariable;
  rule.Target = target;
  if (!scanner.Keyword("=") || !scanner.Operand(rule.Operand1)) {
    return TAssignmentRead::kIncomplete;
  }
  // Operator leaves kind alone when it finds none, so "pp=3" stays a plain assignment and Operand2
  // is not read.
  uint8_t kind = kRuleAssign;
  if (scanner.Operator(kind) && !scanner.Operand(rule.Operand2)) {
    return TAssignmentRead::kOperand2Missing;
  }
  rule.Kind = kind;
  return TAssignmentRead::kOk;
}

}  // namespace korvane
