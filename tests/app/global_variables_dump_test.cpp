#include "app/global_variables_dump.h"

#include <gtest/gtest.h>

#include "engine/variables.h"

namespace korvane {
namespace {

using TLines = std::vector<std::string>;

// The dump of the first `count` globals ("ga", "gb", ...) set to 1, 2, ...
TLines NumberedDump(int count) {
  TGlobals globals;
  for (int i = 0; i < count; ++i)
    globals.Set(i, i + 1);
  return GlobalVariablesDump(globals);
}

TEST(GlobalVariablesDump, AllZeroSaysNone) {
  EXPECT_EQ(GlobalVariablesDump(TGlobals()),
            (TLines{"", "List of all global non-zero variables:", "", "(none)"}));
}

TEST(GlobalVariablesDump, SevenOnTheFirstLineThenEight) {
  const TLines eleven = NumberedDump(11);
  ASSERT_EQ(eleven.size(), 4u);
  EXPECT_EQ(eleven[2], "ga=1  gb=2  gc=3  gd=4  ge=5  gf=6  gg=7  ");
  EXPECT_EQ(eleven[3], "gh=8  gi=9  gj=10  gk=11  ");

  // A full line is written at once; what is pending afterwards is empty.
  const TLines fifteen = NumberedDump(15);
  ASSERT_EQ(fifteen.size(), 5u);
  EXPECT_EQ(fifteen[3], "gh=8  gi=9  gj=10  gk=11  gl=12  gm=13  gn=14  go=15  ");
  EXPECT_EQ(fifteen[4], "");
}

TEST(GlobalVariablesDump, NegativeValuesAndTheLastGlobal) {
  TGlobals globals;
  globals.Set(0, -5);
  globals.Set(kGlobalCount - 1, 2147483647);
  EXPECT_EQ(GlobalVariablesDump(globals),
            (TLines{"", "List of all global non-zero variables:", "ga=-5  n9=2147483647  "}));
}

}  // namespace
}  // namespace korvane
