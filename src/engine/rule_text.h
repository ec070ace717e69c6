#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/step_math.h"
#include "engine/variables.h"

// The readable form of rules as the rules editor and the log show them.
namespace korvane {

// The operator character for assignments, else the statement's words; empty when unknown.
std::string_view RuleKindName(uint8_t kind);
// "<=", "==", ... by condition; empty for none.
std::string_view ConditionText(uint8_t condition);

// Pieces go to `append(std::string_view)`, so log lines can be built in a fixed buffer.
template <typename TAppend>
void WriteRuleText(const TTransStepMathEntry& rule, TAppend&& append) {
  if (rule.IsAssignment()) {
    append(OperandText(rule.Target));
    append("=");
    append(OperandText(rule.Operand1));
    if (rule.Kind != kRuleAssign) {
      append(RuleKindName(rule.Kind));
      append(OperandText(rule.Operand2));
    }
  } else if (rule.Kind == kRuleGoto || rule.Kind == kRuleLabel) {
    append(RuleKindName(rule.Kind));
    append(" \"");
    append(rule.LabelName);
    append("\"");
  } else {
    append(RuleKindName(rule.Kind));
  }
}

template <typename TAppend>
void WriteFullRuleText(const TTransStepMathEntry& rule, TAppend&& append) {
  if (rule.HasCondition()) {
    append("if ");
    append(OperandText(rule.Left));
    append(ConditionText(rule.Condition));
    append(OperandText(rule.Right));
    append(" then ");
  }
  WriteRuleText(rule, append);
}

std::string RuleText(const TTransStepMathEntry& rule);
// "if pp<10 then pp=pp+1", or the statement alone.
std::string FullRuleText(const TTransStepMathEntry& rule);
// Appends "Rules: <name>" and the rules indented by two blanks, or the rules alone.
void RulesToLines(const TTransStepMath& block, std::vector<std::string>& lines, bool withHeader);

}  // namespace korvane
