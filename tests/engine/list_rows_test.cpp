/*
 * Checks the texts and flags that list rows show for presets and translators, and which rows need
 * new numbers after a change. The fixture registers the test actions before each test, because the
 * helpers build entries from the same compact trigger and option strings that a stored entry would
 * use. The tests then compare the rendered rows with literal texts or with the entry's own
 * descriptions.
 */
#include "engine/list_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/rule_parser.h"
#include "engine/trans_list.h"
#include "engine/trans_msg.h"
#include "model_test_support.h"

namespace korvane {
namespace {

class ListRows : public ::testing::Test {
 protected:
  void SetUp() override { test::RegisterModelTestActions(); }

  static TEntryRef Entry(std::string_view incoming, std::string_view options,
                         std::string_view outgoing = "None") {
    // The name is set by hand, since the three strings passed in carry none.
    TEntryRef entry = TEntryRef::Make(incoming, nullptr, options, outgoing);
    entry->Name = "knob";
    return entry;
  }

  // Gives the entry a new rule list, replacing one it had. The same rule is added `count` times
  // because only the number matters here. A failed ASSERT leaves this helper, not the calling
  // test.
  static void AddRules(TTransMsg& entry, std::string name, int count) {
    entry.Rules = std::make_unique<TTransStepMath>();
    entry.Rules->Name = std::move(name);
    for (int i = 0; i < count; ++i) {
      TTransStepMathEntry rule;
      ASSERT_TRUE(ParseRule("pp=pp+1", rule));
      entry.Rules->Add(rule);
    }
  }
};

TEST_F(ListRows, PresetRowShowsActiveStateCaptionAndPosition) {
  TTransList preset;
  // A preset without a name shows a placeholder, and the position is printed as passed in, counted
  // from zero.
  EXPECT_EQ(RenderPresetRow(preset, 0), (TPresetRow{false, "(unnamed)", "0"}));
  preset.Name = "Drums";
  preset.Active = true;
  EXPECT_EQ(RenderPresetRow(preset, 12), (TPresetRow{true, "Drums", "12"}));
}

TEST_F(ListRows, TranslatorRowColumns) {
  TEntryRef entry = Entry("MID190407F", "Actv00Stop00OutO00");
  const TTranslatorRow plain = RenderTranslatorRow(*entry, 3, false);
  EXPECT_FALSE(plain.Checked);
  EXPECT_EQ(plain.Texts[kColumnName], "knob");
  EXPECT_EQ(plain.Texts[kColumnNumber], "3");
  EXPECT_EQ(plain.Texts[kColumnIncoming], entry->GetIncomingDescription());
  EXPECT_EQ(plain.Texts[kColumnOutgoing], entry->GetOutgoingDescription());
  EXPECT_EQ(plain.Texts[kColumnOptions], "");

  const TTranslatorRow friendly = RenderTranslatorRow(*entry, 3, true);
  EXPECT_EQ(friendly.Texts[kColumnIncoming], entry->GetIncomingShortDescription());
  // Shows that the long and short descriptions differ for this trigger; otherwise the check above
  // would pass whichever one was used.
  EXPECT_NE(friendly.Texts[kColumnIncoming], plain.Texts[kColumnIncoming]);

  // Made without options, the entry counts as active, so its row is checked.
  TEntryRef empty = TEntryRef::Make("nothing");
  const TTranslatorRow none = RenderTranslatorRow(*empty, 0, true);
  EXPECT_TRUE(none.Checked);
  EXPECT_EQ(none.Texts[kColumnIncoming], "");
  EXPECT_EQ(none.Texts[kColumnOutgoing], "");
}

TEST_F(ListRows, OptionsColumnJoinsStopRulesAndThru) {
  struct TCase {
    std::string incoming;
    std::string options;
    // With a name, the rules appear under it, as in "scale"; with an empty name they appear as a
    // count, as in "2 rules".
    std::string rulesName;
    int rules;
    std::string expected;
  };
  const TCase cases[] = {
      {"MID190407F", "Actv01Stop00OutO00", "", 0, ""},
      {"MID190407F", "Actv01Stop01OutO00", "", 0, "stop"},
      {"MID190407F", "Actv01Stop00OutO01", "", 0, "thru"},
      {"MID190407F", "Actv01Stop01OutO01", "", 2, "stop, 2 rules, thru"},
      {"MID190407F", "Actv01Stop00OutO00", "scale", 1, "scale"},
      // Only a MIDI trigger forwards its message.
      {"Trak", "Actv01Stop00OutO01", "", 0, ""},
      {"Trak", "Actv01Stop01OutO01", "", 3, "stop, 3 rules"},
  };
  for (const TCase& c : cases) {
    TEntryRef entry = Entry(c.incoming, c.options);
    if (c.rules > 0) AddRules(*entry, c.rulesName, c.rules);
    EXPECT_EQ(TranslatorOptionsText(*entry), c.expected) << c.incoming << " " << c.options;
    EXPECT_EQ(RenderTranslatorRow(*entry, 0, false).Texts[kColumnOptions], c.expected);
  }
}

TEST_F(ListRows, RenumberingRunsFromTheFirstChangedRowToTheEnd) {
  // The second argument is the row count and the range includes its last row: a change at row 2 of
  // 5 renumbers rows 2 to 4.
  EXPECT_EQ(RenumberedRows(2, 5), (TRowRange{2, 4}));
  EXPECT_EQ(RenumberedRows(0, 1), (TRowRange{0, 0}));
  // A first row equal to the count lies past the end, as after removing the last row, so nothing
  // is left to renumber.
  EXPECT_TRUE(RenumberedRows(3, 3).Empty());
  EXPECT_TRUE(RenumberedRows(0, 0).Empty());
}

}  // namespace
}  // namespace korvane
