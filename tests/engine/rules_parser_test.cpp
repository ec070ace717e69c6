/*
 * Checks rules in their two text forms: the line a user edits, such as "if pp<10 then pp=pp+1",
 * and the compact form stored inside a longer string. Small builders make the expected rules field
 * by field, so parsing is judged against structures and not against the printer. Later tests then
 * go through parser and printer together, using Block to parse lines and Lines to print them back.
 * The stored-form tests rely on both directions of the editable form, so a parser fault can show
 * up there too.
 */
#include "engine/rule_parser.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/errors.h"
#include "engine/rule_text.h"
#include "engine/step_math.h"

namespace korvane {
namespace {

TOperand Var(const char* name) {
  return {TOperand::kVariable, VariableIndex(name)};
}

TOperand Num(int32_t value) {
  return {TOperand::kLiteral, value};
}

// The second operand stays at its default for a plain "pp=1", which has only one.
TTransStepMathEntry Assignment(uint8_t kind, TOperand target, TOperand operand1,
                               TOperand operand2 = {}) {
  TTransStepMathEntry rule;
  rule.Kind = kind;
  rule.Target = target;
  rule.Operand1 = operand1;
  rule.Operand2 = operand2;
  return rule;
}

TTransStepMathEntry Statement(uint8_t kind, std::string label = {}) {
  TTransStepMathEntry rule;
  rule.Kind = kind;
  rule.LabelName = std::move(label);
  return rule;
}

// Takes the finished action by value and adds the condition to it: a conditional rule is one entry
// holding both parts, not two entries.
TTransStepMathEntry If(TOperand left, uint8_t condition, TOperand right, TTransStepMathEntry rule) {
  rule.Left = left;
  rule.Condition = condition;
  rule.Right = right;
  return rule;
}

// The expectation is not fatal, so after a failed parse the caller still gets the rule and its
// test goes on.
TTransStepMathEntry Parsed(const std::string& line) {
  TTransStepMathEntry rule;
  EXPECT_TRUE(ParseRule(line, rule)) << line << ": " << rule.ErrorText;
  return rule;
}

TTransStepMath Block(const std::vector<std::string>& lines, std::string name = {}) {
  TTransStepMath block;
  block.Name = std::move(name);
  EXPECT_TRUE(ParseRules(block, lines, nullptr));
  return block;
}

// Passing false leaves out the "Rules: " heading and the indentation, so the result can be
// compared with the lines that were parsed.
std::vector<std::string> Lines(const TTransStepMath& block) {
  std::vector<std::string> lines;
  RulesToLines(block, lines, false);
  return lines;
}

struct TParseCase {
  const char* Line;
  TTransStepMathEntry Expected;
};

TEST(ParseRule, FillsKindAndFields) {
  // The word "if" is also a variable name: "if=5" assigns to it, while "if if==1 then if=0" tests
  // it and then sets it. Keywords match in either case and need no space around them, as in
  // "ifpp<-1then". A sign directly before digits belongs to the number, so "qq*-2" multiplies by
  // minus two. Label text keeps its backslashes as typed.
  const TParseCase cases[] = {
      {"pp=1", Assignment(kRuleAssign, Var("pp"), Num(1))},
      {"  pp = qq + 1 ", Assignment(kRuleAdd, Var("pp"), Var("qq"), Num(1))},
      {"pp=5-3", Assignment(kRuleSubtract, Var("pp"), Num(5), Num(3))},
      {"pp=qq*-2", Assignment(kRuleMultiply, Var("pp"), Var("qq"), Num(-2))},
      {"n9=qq/2", Assignment(kRuleDivide, Var("n9"), Var("qq"), Num(2))},
      {"pp=qq|$1F", Assignment(kRuleOr, Var("pp"), Var("qq"), Num(31))},
      {"pp=qq&0x1f", Assignment(kRuleAnd, Var("pp"), Var("qq"), Num(31))},
      {"ga=+4^gz", Assignment(kRuleXor, Var("ga"), Num(4), Var("gz"))},
      {"if=5", Assignment(kRuleAssign, Var("if"), Num(5))},
      {"if =5", Assignment(kRuleAssign, Var("if"), Num(5))},
      {"IF pp>=$10 THEN gOTO \"top\"",
       If(Var("pp"), kConditionGreaterEqual, Num(16), Statement(kRuleGoto, "top"))},
      {"if if==1 then if=0",
       If(Var("if"), kConditionEqual, Num(1), Assignment(kRuleAssign, Var("if"), Num(0)))},
      {"ifpp<-1then skip next rule", If(Var("pp"), kConditionLess, Num(-1), Statement(kRuleSkip))},
      {"if 3 != qq then exit rules, skip Outgoing Action",
       If(Num(3), kConditionNotEqual, Var("qq"), Statement(kRuleNoExecute))},
      {"if pp<=qq then Label\"x\"",
       If(Var("pp"), kConditionLessEqual, Var("qq"), Statement(kRuleLabel, "x"))},
      {"if pp>0 then skip next 2 rules",
       If(Var("pp"), kConditionGreater, Num(0), Statement(kRuleSkip2))},
      {"label \"a\\\"b\"", Statement(kRuleLabel, "a\\\"b")},
      {"goto \"\"", Statement(kRuleGoto, "")},
      {"Skip Next Rule", Statement(kRuleSkip)},
      {"exit rules, execute Outgoing Action", Statement(kRuleExecute)},
      {"EXIT RULES, SKIP OUTGOING ACTION", Statement(kRuleNoExecute)},
  };
  for (const TParseCase& c : cases) {
    TTransStepMathEntry rule;
    EXPECT_TRUE(ParseRule(c.Line, rule)) << c.Line << ": " << rule.ErrorText;
    EXPECT_EQ(rule, c.Expected) << c.Line << " read as " << FullRuleText(rule);
  }
}

TEST(ParseRule, ReportsWhyALineFails) {
  // Variable names are matched in lower case only, so "IF=5" fails although "if=5" is an
  // assignment. Spacing inside a fixed phrase counts too: two blanks after "skip" are refused. In
  // the unterminated label the backslash escapes the last quote, leaving nothing to close the
  // string. The messages are compared letter for letter.
  const std::pair<const char*, const char*> cases[] = {
      {"PP=1", "syntax error"},
      {"", "syntax error"},
      {"pp", "syntax error"},
      {"pp=", "syntax error"},
      {"pp 1", "syntax error"},
      {"IF=5", "syntax error"},
      {"skip  next rule", "syntax error"},
      {"5=pp", "variable expected"},
      {"$10=1", "variable expected"},
      {"pp=qq+", "variable or number expected"},
      {"pp=qq/ x", "variable or number expected"},
      {"pp=5x", "unknown text at end of line"},
      {"pp=5 x", "unknown text at end of line"},
      {"skip next rule now", "unknown text at end of line"},
      {"goto \"a\" b", "unknown text at end of line"},
      {"goto top", "double quote expected"},
      {"goto \"top", "unterminated string"},
      {"label \"a\\\"", "unterminated string"},
      {"if pp<5", "erronous \"if\" statement."},
      {"if pp<5 than skip next rule", "erronous \"if\" statement."},
      {"if pp~5 then skip next rule", "condition expected"},
      {"if then skip next rule", "variable or number expected"},
      {"if pp< then skip next rule", "variable or number expected"},
      {"if pp<5 then", "syntax error"},
      {"if pp<5 then PP=1", "syntax error"},
      {"if pp<5 then 7=1", "variable expected"},
  };
  for (const auto& [line, message] : cases) {
    TTransStepMathEntry rule;
    EXPECT_FALSE(ParseRule(line, rule)) << line;
    EXPECT_EQ(rule.ErrorText, message) << line;
  }
}

TEST(ParseRule, ClearsTheRuleItFills) {
  // The first rule leaves a condition and a label behind; parsing a plain assignment into the same
  // object must remove both.
  TTransStepMathEntry rule = Parsed("if pp<5 then goto \"x\"");
  ASSERT_TRUE(ParseRule("pp=1", rule));
  EXPECT_EQ(rule, Parsed("pp=1"));
  // This failure sets the error text, which the next successful parse has to empty.
  ASSERT_FALSE(ParseRule("PP=1", rule));
  ASSERT_TRUE(ParseRule("skip next rule", rule));
  EXPECT_EQ(rule.ErrorText, "");
}

TEST(RuleText, PrintsTheCanonicalLineThatParsesBack) {
  // Printing drops optional blanks, fixes the case of keywords and turns hexadecimal into decimal,
  // so $10 becomes 16. $80000000 does not fit a positive 32-bit value and wraps to -2147483648.
  const std::pair<const char*, const char*> cases[] = {
      {"if pp<10 then pp=pp+1", "if pp<10 then pp=pp+1"},
      {"IF pp>=$10 THEN gOTO \"top\"", "if pp>=16 then Goto \"top\""},
      {"pp = qq ^ 0x1f", "pp=qq^31"},
      {"pp=-2147483648", "pp=-2147483648"},
      {"pp=$80000000", "pp=-2147483648"},
      {"label \"a\\\"b\"", "Label \"a\\\"b\""},
      {"if pp!=-2 then exit rules, execute Outgoing Action",
       "if pp!=-2 then exit rules, execute Outgoing Action"},
      {"SKIP NEXT 2 RULES", "skip next 2 rules"},
      {"if=if|1", "if=if|1"},
  };
  for (const auto& [line, printed] : cases) {
    TTransStepMathEntry rule = Parsed(line);
    EXPECT_EQ(FullRuleText(rule), printed) << line;
    // The printed line must give the same rule again, otherwise editing and saving a rule
    // unchanged could alter it.
    EXPECT_EQ(Parsed(printed), rule) << printed;
  }
  // RuleText gives the action alone; FullRuleText puts the condition in front.
  EXPECT_EQ(RuleText(Parsed("if pp<10 then pp=pp+1")), "pp=pp+1");
}

TEST(RuleText, NamesKindsAndConditions) {
  EXPECT_EQ(RuleKindName(kRuleAssign), "=");
  EXPECT_EQ(RuleKindName(kRuleXor), "^");
  EXPECT_EQ(RuleKindName(kRuleGoto), "Goto");
  EXPECT_EQ(RuleKindName(kRuleLabel), "Label");
  EXPECT_EQ(RuleKindName(kRuleSkip2), "skip next 2 rules");
  EXPECT_EQ(RuleKindName(kRuleNoExecute), "exit rules, skip Outgoing Action");
  // Values outside the known kinds and conditions give empty text instead of an error.
  EXPECT_EQ(RuleKindName(14), "");
  EXPECT_EQ(ConditionText(kConditionLessEqual), "<=");
  EXPECT_EQ(ConditionText(kConditionGreater), ">");
  EXPECT_EQ(ConditionText(kConditionNone), "");
  EXPECT_EQ(ConditionText(200), "");
}

TEST(ParseRules, NumbersFailedLinesAmongAllLinesAndLeavesThemOut) {
  const std::vector<std::string> lines = {"pp=1", "", "PP=1", "  ", "goto top", "skip next rule"};
  TTransStepMath block;
  std::vector<std::string> errors;
  EXPECT_FALSE(ParseRules(block, lines, &errors));
  EXPECT_EQ(errors, (std::vector<std::string>{"Line 3: parse error: syntax error",
                                              "Line 5: parse error: double quote expected"}));
  // Good lines are kept even though the call returns false.
  EXPECT_EQ(Lines(block), (std::vector<std::string>{"pp=1", "skip next rule"}));

  TTransStepMath again;
  // The error list is optional; a null pointer only drops the messages, and the result still tells
  // of the failure.
  EXPECT_FALSE(ParseRules(again, lines, nullptr));
  EXPECT_TRUE(ParseRules(again, std::vector<std::string>{"", "pp=2"}, nullptr));
  EXPECT_EQ(Lines(again), (std::vector<std::string>{"pp=1", "skip next rule", "pp=2"}))
      << "appends to what the block holds";
}

TEST(RulesBlock, DescriptionAndListing) {
  TTransStepMath block = Block({"if pp<10 then pp=pp+1", "skip next rule"});
  EXPECT_EQ(block.GetDescription(), "2 rules");
  std::vector<std::string> lines{"before"};
  // Passing true adds the heading and indents each rule by two blanks, and existing lines stay in
  // front.
  RulesToLines(block, lines, true);
  EXPECT_EQ(lines, (std::vector<std::string>{"before", "Rules: ", "  if pp<10 then pp=pp+1",
                                             "  skip next rule"}));
  // A name takes the place of the rule count in the description.
  block.Name = "Fader";
  EXPECT_EQ(block.GetDescription(), "Fader");
}

TEST(RulesBlock, GetAssignAndClear) {
  TTransStepMath block = Block({"pp=1", "skip next rule"}, "Name");
  EXPECT_EQ(block.Get(1).Kind, kRuleSkip);
  // Caught by hand because the message is checked as well as the exception type.
  try {
    block.Get(2);
    FAIL() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "TTransStepMath index out of bounds!");
  }

  TTransStepMath copy;
  copy.Assign(block);
  EXPECT_EQ(copy, block);
  copy.Get(0).Operand1 = Num(2);
  EXPECT_EQ(block.Get(0).Operand1, Num(1)) << "a deep copy";

  // The source has a name but no rules, and assigning it also wipes the rules and name that the
  // copy held before.
  TTransStepMath named;
  named.Name = "Only a name";
  copy.Assign(named);
  EXPECT_EQ(copy, TTransStepMath()) << "a block without rules copies as empty and unnamed";

  block.Clear();
  EXPECT_EQ(block, TTransStepMath());
}

TEST(StoredRules, WritesTheCompactForm) {
  // After the tag come a four-digit name length, the name, a four-digit rule count and the rules
  // with nothing between them. Here the length is 0000 and the count 0002. In the next block
  // "0002Fx0006" means a two-letter name and six rules; label texts carry a length in the same
  // way.
  EXPECT_EQ(Block({"if pp<10 then pp=pp+1", "skip next rule"}).SaveToString(),
            "StMa00000002if(pp<10)pp=pp+1skip");
  EXPECT_EQ(Block({"goto \"a\"", "label \"a\"", "skip next 2 rules",
                   "if ga>=$10 then exit rules, execute Outgoing Action",
                   "exit rules, skip Outgoing Action", "pp=0x1f"},
                  "Fx")
                .SaveToString(),
            "StMa0002Fx0006goto0001alabel0001ask2ipif(ga>=16)executenoexecutepp=31");
}

TEST(StoredRules, ReadingWhatWasWrittenGivesAnEqualBlock) {
  // "pp=0" followed by "xx=1" is stored as "pp=0xx=1", where the reader must not take "0x" for the
  // start of a hexadecimal number. Quotes in names and labels need no special care, since their
  // lengths are stored.
  const TTransStepMath block =
      Block({"pp=0", "xx=1", "if pp<=-5 then qq=rr+-1", "if pp==qq then pp=0-qq",
             "if pp!=0 then pp=7*-3", "if pp>=1 then pp=qq/-1", "if 0<pp then pp=pp|0",
             "if 0>pp then pp=pp&0", "if=if^-2147483648", "label \"Top \\\"1\\\"\"",
             "goto \"Top \\\"1\\\"\"", "skip next rule", "skip next 2 rules",
             "exit rules, execute Outgoing Action", "exit rules, skip Outgoing Action"},
            "My \"rules\"");
  const std::string text = block.SaveToString();
  TTransStepMath read;
  // The block sits inside longer text, so reading has to stop after the counted rules and return
  // the number of characters used, leaving "Actv01" to the caller.
  EXPECT_EQ(read.LoadFromString(text + "Actv01"), text.size());
  EXPECT_EQ(read, block) << text;
}

struct TStoredCase {
  const char* Text;
  std::vector<std::string> Rules;  // as printed
  const char* Saved;               // as written back
};

TEST(StoredRules, ReadsOlderAndLooseForms) {
  // Conditions may come without brackets or without the closing one, and "sn", "ex" and "no" are
  // accepted as short actions. Saving always writes the bracketed, full-word form. With no
  // separator, "ifpp<5pp=1" is split where the digits end. A block with a name and no rules keeps
  // its name.
  const TStoredCase cases[] = {
      {"StMa00000001ifpp<5sn", {"if pp<5 then skip next rule"}, "StMa00000001if(pp<5)skip"},
      {"StMa00000001ifpp<5ex",
       {"if pp<5 then exit rules, execute Outgoing Action"},
       "StMa00000001if(pp<5)execute"},
      {"StMa00000002ifqq>=-1nopp=1",
       {"if qq>=-1 then exit rules, skip Outgoing Action", "pp=1"},
       "StMa00000002if(qq>=-1)noexecutepp=1"},
      {"StMa00000001ifpp<5pp=1", {"if pp<5 then pp=1"}, "StMa00000001if(pp<5)pp=1"},
      {"StMa00000001if=5", {"if=5"}, "StMa00000001if=5"},
      {"StMa00000001if(pp<5skip", {"if pp<5 then skip next rule"}, "StMa00000001if(pp<5)skip"},
      {"StMa00000002pp=0xx=1", {"pp=0", "xx=1"}, "StMa00000002pp=0xx=1"},
      {"StMa0003abc0000", {}, "StMa0003abc0000"},
  };
  for (const TStoredCase& c : cases) {
    TTransStepMath block;
    // Catching here lets the remaining cases run after one of them fails.
    try {
      block.LoadFromString(c.Text);
    } catch (const EReadError& e) {
      ADD_FAILURE() << c.Text << ": " << e.what();
      continue;
    }
    EXPECT_EQ(Lines(block), c.Rules) << c.Text;
    EXPECT_EQ(block.SaveToString(), c.Saved) << c.Text;
  }
}

TEST(StoredRules, RejectsDamagedTextAndKeepsTheBlock) {
  // A name length that is not a number, or that exceeds the remaining text, has its own message:
  // 0009 asks for nine characters where "0001skip" has eight. The other cases report a corrupt
  // rule, among them a count of two with one rule present. Unlike edited lines, stored keywords
  // are case-sensitive and blanks are refused.
  const std::pair<const char*, const char*> cases[] = {
      {"StMa000", "corrupt rule"},
      {"XtMa00000001skip", "corrupt rule"},
      {"StMa0000000Zskip", "corrupt rule"},
      {"StMa0000000", "corrupt rule"},
      {"StMa00000001", "corrupt rule"},
      {"StMa00000002skip", "corrupt rule"},
      {"StMa00000001Skip", "corrupt rule"},
      {"StMa00000001PP=1", "corrupt rule"},
      {"StMa000000015=1", "corrupt rule"},
      {"StMa00000001pp=", "corrupt rule"},
      {"StMa00000001pp=qq+", "corrupt rule"},
      {"StMa00000001goto00", "corrupt rule"},
      {"StMa00000001label0009abc", "corrupt rule"},
      {"StMa00000001if(pp~5)skip", "corrupt rule"},
      {"StMa00000001if pp<5 then skip next rule", "corrupt rule"},
      {"StMaZZZZ0001skip", "Wrong string format"},
      {"StMa00090001skip", "Wrong string format"},
  };
  const TTransStepMath before = Block({"pp=1"}, "kept");
  for (const auto& [text, message] : cases) {
    TTransStepMath block = before;
    try {
      block.LoadFromString(text);
      ADD_FAILURE() << text << " was read";
    } catch (const EReadError& e) {
      EXPECT_STREQ(e.what(), message) << text;
    }
    // A failed read must leave the earlier name and rules in place, even when, as with the count
    // of two, the first rule was readable.
    EXPECT_EQ(block, before) << text;
  }
}

}  // namespace
}  // namespace korvane
