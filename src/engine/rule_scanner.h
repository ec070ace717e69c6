#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/step_math.h"

// Reading the pieces that the readable rule syntax and the stored form have in common.
namespace korvane {

struct TRuleWord {
  std::string_view Word;
  uint8_t Kind;
};

class TRuleScanner {
 public:
  // The readable form ignores case in keywords and skips blanks (characters below "!") after
  // every piece; the stored form does neither.
  enum TMode { kReadable, kStored };

  TRuleScanner(std::string_view text, size_t position, TMode mode);

  size_t Position() const { return position_; }
  void SetPosition(size_t position) { position_ = position; }
  bool AtEnd() const { return position_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[position_]; }
  std::string_view Text() const { return text_; }

  void SkipBlanks();
  // Consumes `word` when the text continues with it.
  bool Keyword(std::string_view word);
  // Consumes the first of `words` that the text continues with.
  bool KindWord(std::span<const TRuleWord> words, uint8_t& kind);
  bool Operand(TOperand& operand);
  bool Condition(uint8_t& condition);
  // One of "+-*/|&^", giving the kinds 1 to 7.
  bool Operator(uint8_t& kind);

 private:
  void Advance(size_t count);

  std::string_view text_;
  size_t position_;
  TMode mode_;
};

enum class TConditionRead { kOk, kOperandMissing, kConditionMissing };
// Left, condition and Right; the rule's fields are filled as far as reading got.
TConditionRead ReadCondition(TRuleScanner& scanner, TTransStepMathEntry& rule);

enum class TAssignmentRead { kOk, kIncomplete, kTargetNotVariable, kOperand2Missing };
// Target "=" Operand1, optionally an operator and Operand2.
TAssignmentRead ReadAssignment(TRuleScanner& scanner, TTransStepMathEntry& rule);

}  // namespace korvane
