/*
 * Turns rule entries back into readable text. The string functions pass the writer templates of
 * the header a callback that collects the pieces, and RulesToLines uses them for a whole block.
 */
#include "engine/rule_text.h"

#include <array>

namespace korvane {

namespace {

// Indexed by kind - kRuleGoto, so the order must follow the kind values from kRuleGoto to
// kRuleNoExecute.
constexpr std::array<std::string_view, 6> kStatementNames = {
    "Goto",
    "Label",
    "skip next rule",
    "skip next 2 rules",
    "exit rules, execute Outgoing Action",
    "exit rules, skip Outgoing Action",
};

}  // namespace

std::string_view RuleKindName(uint8_t kind) {
  // Up to kRuleXor the kind itself is the index of its character in kRuleOperators.
  if (kind <= kRuleXor) return kRuleOperators.substr(kind, 1);
  if (kind <= kRuleNoExecute) return kStatementNames[kind - kRuleGoto];
  return {};
}

std::string_view ConditionText(uint8_t condition) {
  return condition < kConditionTexts.size() ? kConditionTexts[condition] : std::string_view();
}

std::string RuleText(const TTransStepMathEntry& rule) {
  std::string text;
  WriteRuleText(rule, [&](std::string_view piece) { text += piece; });
  return text;
}

std::string FullRuleText(const TTransStepMathEntry& rule) {
  std::string text;
  WriteFullRuleText(rule, [&](std::string_view piece) { text += piece; });
  return text;
}

void RulesToLines(const TTransStepMath& block, std::vector<std::string>& lines, bool withHeader) {
  if (withHeader) lines.push_back("Rules: " + block.Name);
  for (const TTransStepMathEntry& rule : block.Entries)
    lines.push_back(withHeader ? "  " + FullRuleText(rule) : FullRuleText(rule));
}

}  // namespace korvane
