/*
 * Checks how two-character variable names map to indexes, where the values behind those indexes
 * are stored, and how numbers and operands are read from text. Valid indexes run from 0 to 297,
 * and index 10 is slot 0 of the globals. The readers take a position that counts from 1 and report
 * how many characters they used, where 0 means that nothing could be read.
 */
#include "engine/variables.h"

#include <gtest/gtest.h>

#include <climits>

namespace korvane {
namespace {

TEST(VariableNames, IndexesAndNamesAgree) {
  EXPECT_EQ(VariableIndex("PP"), 1);
  EXPECT_EQ(VariableIndexAt("PP", 1), -1) << "operands take lower case only";
  EXPECT_EQ(VariableIndexAt("xpp", 2), 1);
  EXPECT_EQ(VariableIndexAt("p", 1), -1);
  // From index 10 on, each first letter from g to n covers 36 names, with the second character
  // running a to z and then 0 to 9. So "ga" is 10, "g0" is 10 + 26 = 36, "ha" is 10 + 36 = 46, and
  // "n9", the last, is 10 + 8 * 36 - 1 = 297.
  EXPECT_EQ(VariableIndex("n9"), 297);
  EXPECT_EQ(VariableIndex("ga"), 10);
  EXPECT_EQ(VariableIndex("gz"), 35);
  EXPECT_EQ(VariableIndex("g0"), 36);
  EXPECT_EQ(VariableIndex("ha"), 46);
  EXPECT_EQ(VariableIndex("gg"), 16);
  for (const char* bad : {"oa", "yy", "zz", "o", "ppp", "a1", "g_"}) {
    EXPECT_EQ(VariableIndex(bad), -1) << bad;
  }
  EXPECT_EQ(VariableName(298), "");
  EXPECT_EQ(VariableName(-1), "");
  EXPECT_EQ(VariableName(87), "if");
  // The round trip over the whole range would reveal a gap or two indexes sharing a name.
  for (int i = 0; i < kVariableCount; ++i)
    EXPECT_EQ(VariableIndex(VariableName(i)), i) << i;
}

TEST(VariableStorage, LocalsAndGlobalsAreSeparate) {
  TLocals locals{};
  TGlobals globals;
  SetVariable(1, 7, locals, globals);
  SetVariable(10, -3, locals, globals);
  SetVariable(297, 9, locals, globals);
  SetVariable(298, 5, locals, globals);  // out of range: ignored
  EXPECT_EQ(locals[1], 7);
  EXPECT_EQ(globals.Get(0), -3);
  EXPECT_EQ(GetVariable(297, locals, globals), 9);
  EXPECT_EQ(GetVariable(298, locals, globals), 0);
  globals.Clear();
  EXPECT_EQ(GetVariable(10, locals, globals), 0);
}

struct NumberCase {
  const char* text;
  int32_t value;
  size_t used;
};

TEST(ReadNumber, FollowsSignPrefixAndRangeRules) {
  // A prefix without digits falls back to the plain zero: "0x" uses one character, while "-0x" is
  // refused. A sign may follow the prefix, but not stand on both sides of it. A decimal number out
  // of range gives -1 and still uses all its digits: 2147483648 is refused that way, whereas
  // -2147483648 just fits.
  const NumberCase cases[] = {
      {"-12x", -12, 3},
      {"$ff", 255, 3},
      {"0xFF", 255, 4},
      {"0x", 0, 1},
      {"0xg", 0, 1},
      {"-0x-5", 0, 0},
      {"0x-5", -5, 4},
      {"+4", 4, 2},
      {"$", 0, 0},
      {"-", 0, 0},
      {"x", 0, 0},
      {"-0x", 0, 0},
      {"0X5", 0, 1},
      {"99999999999", -1, 11},
      {"-99999999999", -1, 12},
      {"$FFFFFFFF", -1, 9},
      {"-$FFFFFFFF", -1, 10},
      {"2147483647", INT_MAX, 10},
      {"-2147483647", -INT_MAX, 11},
      {"-2147483648", INT_MIN, 11},
      {"2147483648", -1, 10},
  };
  for (const auto& c : cases) {
    TNumberRead read = ReadNumber(c.text, 1);
    EXPECT_EQ(read.Used, c.used) << c.text;
    // When nothing was used, the value is left unchecked.
    if (c.used != 0) {
      EXPECT_EQ(read.Value, c.value) << c.text;
    }
  }
  // Of nine hex digits only the last eight count, so the leading 1 makes no difference.
  EXPECT_EQ(ReadNumber("$123456789", 1).Value, ReadNumber("$23456789", 1).Value);
  EXPECT_EQ(ReadNumber("pp=12", 4).Value, 12);
}

TEST(Operands, ReadPrintAndResolve) {
  TOperandRead var = ReadOperand("pp=1", 1);
  EXPECT_EQ(var.Used, 2u);
  EXPECT_EQ(var.Operand, (TOperand{TOperand::kVariable, 1}));
  EXPECT_EQ(ReadOperand("PP", 1).Used, 0u);
  TOperandRead literal = ReadOperand("pp=-7", 4);
  EXPECT_EQ(literal.Operand, (TOperand{TOperand::kLiteral, -7}));
  EXPECT_EQ(OperandText({TOperand::kLiteral, -7}), "-7");
  EXPECT_EQ(OperandText({TOperand::kVariable, 45}), "g9");

  TLocals locals{};
  TGlobals globals;
  locals[1] = 42;
  // Slot 35 is variable index 45, because the globals start at index 10.
  globals.Set(35, 8);  // "g9"
  EXPECT_EQ(Resolve({TOperand::kVariable, 1}, locals, globals), 42);
  EXPECT_EQ(Resolve({TOperand::kVariable, 45}, locals, globals), 8);
  EXPECT_EQ(Resolve({TOperand::kLiteral, -7}, locals, globals), -7);
  EXPECT_EQ(Resolve({2, 5}, locals, globals), 0);
}

}  // namespace
}  // namespace korvane
