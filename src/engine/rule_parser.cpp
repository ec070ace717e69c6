/*
 * Turns rule lines into TTransStepMathEntry records. ParseRules passes over blank lines and gives
 * each other line to ParseRule, which has Parse read it from left to right: an optional condition
 * closed by "then", one statement, and nothing but blanks after it. The helpers share one scanner
 * by reference, so each starts where the one before it stopped. They hand back an error text, or a
 * null pointer for success.
 */
#include "engine/rule_parser.h"

#include "engine/rule_scanner.h"

namespace korvane {

namespace {

// Tried from the top, and the first word that fits is taken, so an entry that is the beginning of
// another must stand below it.
constexpr TRuleWord kStatements[] = {
    {"goto", kRuleGoto},
    {"label", kRuleLabel},
    {"skip next rule", kRuleSkip},
    {"skip next 2 rules", kRuleSkip2},
    {"exit rules, execute Outgoing Action", kRuleExecute},
    {"exit rules, skip Outgoing Action", kRuleNoExecute},
};

bool IsBlankLine(std::string_view line) {
  TRuleScanner scanner(line, 0, TRuleScanner::kReadable);
  scanner.SkipBlanks();
  return scanner.AtEnd();
}

// A backslash keeps the quote after it inside the name, and stays part of the name.
const char* ReadQuotedName(TRuleScanner& scanner, std::string& name) {
  if (scanner.Peek() != '"') return "double quote expected";
  std::string_view text = scanner.Text();
  size_t open = scanner.Position();
  // Starting behind the opening quote keeps text[close - 1] in range; for "" the loop stops at
  // once and the name is empty.
  size_t close = open + 1;
  while (close < text.size() && !(text[close] == '"' && text[close - 1] != '\\'))
    ++close;
  if (close >= text.size()) return "unterminated string";
  name.assign(text.substr(open + 1, close - open - 1));
  scanner.SetPosition(close + 1);
  return nullptr;
}

const char* ParseStatement(TRuleScanner& scanner, TTransStepMathEntry& rule) {
  // Statement words are tried first; a line that begins with none of them is read as an
  // assignment.
  if (scanner.KindWord(kStatements, rule.Kind)) {
    if (rule.Kind == kRuleGoto || rule.Kind == kRuleLabel) {
      return ReadQuotedName(scanner, rule.LabelName);
    }
    return nullptr;
  }
  switch (ReadAssignment(scanner, rule)) {
    case TAssignmentRead::kOk:
      return nullptr;
    case TAssignmentRead::kTargetNotVariable:
      return "variable expected";
    case TAssignmentRead::kOperand2Missing:
      return "variable or number expected";
    case TAssignmentRead::kIncomplete:
      break;
  }
  return "syntax error";
}

// Returns the error text, or none.
const char* Parse(std::string_view line, TTransStepMathEntry& rule) {
  TRuleScanner scanner(line, 0, TRuleScanner::kReadable);
  scanner.SkipBlanks();
  const size_t start = scanner.Position();
  if (scanner.Keyword("if")) {
    if (scanner.Peek() == '=') {
      // An assignment to the global variable "if".
      scanner.SetPosition(start);
    } else {
      switch (ReadCondition(scanner, rule)) {
        case TConditionRead::kOperandMissing:
          return "variable or number expected";
        case TConditionRead::kConditionMissing:
          return "condition expected";
        case TConditionRead::kOk:
          break;
      }
      if (!scanner.Keyword("then")) return "erronous \"if\" statement.";
    }
  }
  if (const char* error = ParseStatement(scanner, rule)) return error;
  // ReadQuotedName ends with SetPosition, which skips no blanks, so those after a label name are
  // skipped before the end test.
  scanner.SkipBlanks();
  return scanner.AtEnd() ? nullptr : "unknown text at end of line";
}

}  // namespace

bool ParseRule(std::string_view line, TTransStepMathEntry& rule) {
  // Nothing from an earlier use of the record survives. After a failure, the fields read up to the
  // error stay filled beside ErrorText.
  rule = {};
  const char* error = Parse(line, rule);
  if (error == nullptr) return true;
  rule.ErrorText = error;
  return false;
}

bool ParseRules(TTransStepMath& block, std::span<const std::string> lines,
                std::vector<std::string>* errors) {
  bool allParsed = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (IsBlankLine(lines[i])) continue;
    TTransStepMathEntry rule;
    if (ParseRule(lines[i], rule)) {
      block.Add(std::move(rule));
      continue;
    }
    allParsed = false;
    if (errors != nullptr) {
      errors->push_back("Line " + std::to_string(i + 1) + ": parse error: " + rule.ErrorText);
    }
  }
  return allParsed;
}

}  // namespace korvane
