#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/variables.h"

// The rules block of a translator entry and its stored form ("StMa...").
namespace korvane {

enum TRuleKind : uint8_t {
  kRuleAssign = 0,
  kRuleAdd = 1,
  kRuleSubtract = 2,
  kRuleMultiply = 3,
  kRuleDivide = 4,
  kRuleOr = 5,
  kRuleAnd = 6,
  kRuleXor = 7,
  kRuleGoto = 8,
  kRuleLabel = 9,
  kRuleSkip = 10,
  kRuleSkip2 = 11,
  kRuleExecute = 12,
  kRuleNoExecute = 13,
};

enum TRuleCondition : uint8_t {
  kConditionLessEqual = 0,
  kConditionEqual = 1,
  kConditionNotEqual = 2,
  kConditionGreaterEqual = 3,
  kConditionLess = 4,
  kConditionGreater = 5,
  kConditionNone = 6,
};

// Indexed by kind.
inline constexpr std::string_view kRuleOperators = "=+-*/|&^gls2xn";
// Indexed by condition; the order is also the order in which readers try them.
inline constexpr std::array<std::string_view, 7> kConditionTexts = {
    "<=", "==", "!=", ">=", "<", ">", ""};

struct TTransStepMathEntry {
  uint8_t Kind = kRuleAssign;
  TOperand Target;
  TOperand Operand1;
  TOperand Operand2;
  std::string LabelName;
  uint8_t Condition = kConditionNone;
  TOperand Left;
  TOperand Right;
  std::string ErrorText;

  bool HasCondition() const { return Condition < kConditionNone; }
  bool IsAssignment() const { return Kind <= kRuleXor; }
  bool operator==(const TTransStepMathEntry&) const = default;
};

class TTransStepMath {
 public:
  std::string Name;
  std::vector<TTransStepMathEntry> Entries;

  size_t Count() const { return Entries.size(); }
  // Raises std::out_of_range("TTransStepMath index out of bounds!").
  const TTransStepMathEntry& Get(size_t index) const;
  TTransStepMathEntry& Get(size_t index);
  void Add(TTransStepMathEntry rule) { Entries.push_back(std::move(rule)); }
  void Clear();
  // A block without rules copies as empty and unnamed.
  void Assign(const TTransStepMath& source);

  std::string GetDescription() const;
  std::string SaveToString() const;
  // Reads a block from `text`, which starts at "StMa"; returns the characters used. Raises
  // EReadError("corrupt rule"), or "Wrong string format" for a damaged name; on error the
  // block keeps what it held before.
  size_t LoadFromString(std::string_view text);

  bool operator==(const TTransStepMath&) const = default;
};

}  // namespace korvane
