/*
 * Runs the editing commands for translator lists against a project held in memory, checking both
 * what each command returns and the names left in the preset. The tests start from the fixture's
 * five entries, so a letter stands for a known row: "a" is row 0 and "e" is row 4. Add, paste and
 * replace work on the whole project, and add and paste also take the index of the current preset,
 * which they may change. The other commands work on one preset. Rows count from 0, and -1 stands
 * for no row or no preset.
 */
#include "engine/translator_commands.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/entry_clipboard.h"
#include "engine/preset_handler.h"
#include "engine/trans_list.h"
#include "engine/translate_params.h"
#include "model_test_support.h"

namespace korvane {
namespace {

using Rows = std::vector<int>;
using Strings = std::vector<std::string>;

// A project with one active preset "Keys" holding the entries "a" to "e", current.
class TranslatorCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RegisterModelTestActions();
    project.AddPreset("Keys");
    for (const char* name : {"a", "b", "c", "d", "e"}) {
      TEntryRef entry = TEntryRef::Make("Trak", nullptr, "", "None");
      entry->Name = name;
      Keys().Add(entry);
    }
  }

  TTransList& Keys() { return *project.Get(0); }

  static Strings Names(const TTransList& preset) {
    Strings names;
    for (int i = 0; i < preset.Count(); ++i)
      names.push_back(preset.Get(i)->Name);
    return names;
  }

  TGlobalTranslateParams context;
  // Declared after the context it is constructed with: members are built in this order and
  // destroyed in reverse, so the context outlives the project.
  TPresetHandler project{context, {}};
  int current = 0;
};

TEST_F(TranslatorCommands, AddGoesAfterTheFocusedRowOrToTheEnd) {
  // Row 0 has the focus, so the new entry becomes row 1. With -1 nothing has the focus and the
  // entry goes to the end, which is row 6 because the list holds six entries by then.
  EXPECT_EQ(AddTranslator(project, current, 0), 1);
  EXPECT_EQ(AddTranslator(project, current, -1), 6);
  EXPECT_EQ(Names(Keys()), (Strings{"a", "New Translator", "b", "c", "d", "e", "New Translator"}));

  // The project has a preset but none is current, so there is no target: the command returns -1
  // and adds nothing.
  int none = -1;
  EXPECT_EQ(AddTranslator(project, none, 0), -1);
  EXPECT_EQ(Keys().Count(), 7);
}

TEST_F(TranslatorCommands, AddAndPasteIntoAProjectWithoutPresetsMakeAnUnnamedActivePreset) {
  TGlobalTranslateParams emptyContext;
  TPresetHandler empty(emptyContext, {});
  // The same -1 as current preset is no refusal here. An empty project gets a preset of its own,
  // and the caller's index moves to it.
  int emptyCurrent = -1;
  EXPECT_EQ(AddTranslator(empty, emptyCurrent, -1), 0);
  ASSERT_EQ(empty.Count(), 1);
  EXPECT_EQ(emptyCurrent, 0);
  EXPECT_EQ(empty.Get(0)->Name, "(unnamed)");
  EXPECT_TRUE(empty.Get(0)->Active);

  TGlobalTranslateParams otherContext;
  TPresetHandler other(otherContext, {});
  int otherCurrent = -1;
  // The entries travel as text: they are written to the machine form and parsed again, so the
  // paste works on what the clipboard format preserves.
  const TPastedEntries pasted = ReadEntryClipboard(CopyEntries(Keys(), {0, 1, 2}).MachineText);
  EXPECT_EQ(PasteTranslators(other, otherCurrent, pasted.Entries), (Rows{0, 1, 2}));
  ASSERT_EQ(other.Count(), 1);
  EXPECT_EQ(other.Get(0)->Name, "(unnamed)");
  EXPECT_EQ(Names(*other.Get(0)), (Strings{"a", "b", "c"}));
}

TEST_F(TranslatorCommands, PasteAppendsAndNamesNamelessEntries) {
  // The rows are given as 3, 1 but arrive as "b", "d": the result follows the order of the list,
  // not the order of the selection.
  TPastedEntries pasted = ReadEntryClipboard(CopyEntries(Keys(), {3, 1}).MachineText);
  pasted.Entries.push_back(TEntryRef::Make());
  EXPECT_EQ(PasteTranslators(project, current, pasted.Entries), (Rows{5, 6, 7}));
  EXPECT_EQ(Names(Keys()), (Strings{"a", "b", "c", "d", "e", "b", "d", "New Translator"}));
}

TEST_F(TranslatorCommands, DuplicateInsertsACloneRightAfter) {
  // Set to a value the fixture leaves alone, so that the check on row 2 shows the clone carrying
  // more than the name.
  Keys().Get(1)->Stop = true;
  EXPECT_EQ(DuplicateTranslator(Keys(), 1), 2);
  EXPECT_EQ(Names(Keys()), (Strings{"a", "b", "b", "c", "d", "e"}));
  // Different pointers prove a separate entry; a second reference to the same one would pass the
  // name check too.
  EXPECT_NE(Keys().Get(2), Keys().Get(1));
  EXPECT_TRUE(Keys().Get(2)->Stop);
  EXPECT_EQ(DuplicateTranslator(Keys(), 9), -1);
}

// The returned row is the one to select next. Deleting {3, 1} removes "d" and "b"; the lowest
// deleted position is 1, where "c" now stands. Deleting {3, 4} leaves three rows, so position 3 no
// longer exists and the last row, 2, is taken. Deleting row 0, deleting everything, an empty
// selection and a row outside the list each give -1.
TEST_F(TranslatorCommands, DeleteSelectsTheRowNowAtTheFirstDeletedPosition) {
  struct TCase {
    Rows rows;
    Strings left;
    int select;
  };
  const TCase cases[] = {
      {{0}, {"b", "c", "d", "e"}, -1},
      {{2}, {"a", "b", "d", "e"}, 2},
      {{3, 1}, {"a", "c", "e"}, 1},
      {{3, 4}, {"a", "b", "c"}, 2},
      {{0, 1, 2, 3, 4}, {}, -1},
      {{}, {"a", "b", "c", "d", "e"}, -1},
      {{7}, {"a", "b", "c", "d", "e"}, -1},
  };
  for (const TCase& c : cases) {
    // Each case deletes from its own list, since the fixture's preset must still hold all five
    // entries for the next case and for the questions below.
    TTransList preset;
    preset.Assign(Keys());
    EXPECT_EQ(DeleteTranslators(preset, c.rows), c.select) << testing::PrintToString(c.rows);
    EXPECT_EQ(Names(preset), c.left) << testing::PrintToString(c.rows);
  }
  EXPECT_EQ(DeleteTranslatorsQuestion(Keys(), {2}), "Are you sure to delete Translator \"c\" ?");
  EXPECT_EQ(DeleteTranslatorsQuestion(Keys(), {2, 3, 4}),
            "Are you sure to delete these 3 Translators ?");
}

TEST_F(TranslatorCommands, ActivateReportsOnlyTheRowsThatChanged) {
  // With "b" switched off beforehand, switching on rows 0 to 2 changes row 1 alone. The second
  // call passes {2, 0} and gets {0, 2}, so the changed rows are reported in ascending order.
  Keys().Get(1)->Active = false;
  EXPECT_EQ(SetTranslatorsActive(Keys(), {0, 1, 2}, true), (Rows{1}));
  EXPECT_EQ(SetTranslatorsActive(Keys(), {2, 0}, false), (Rows{0, 2}));
  EXPECT_FALSE(Keys().Get(0)->Active);
  EXPECT_TRUE(Keys().Get(1)->Active);
}

TEST_F(TranslatorCommands, RenameReplacesTheEntryByARenamedClone) {
  // Kept to compare identity: a refused rename and a rename to the same name must both leave this
  // very entry in the list.
  TTransMsg* before = Keys().Get(1);
  // A walk still holding the old entry keeps it whole.
  TEntryRef held = TEntryRef::Share(before);

  const TRenameResult refused = RenameTranslator(Keys(), 1, "");
  EXPECT_EQ(refused.Error, "This is no valid name.");
  EXPECT_FALSE(refused.Changed);
  EXPECT_FALSE(RenameTranslator(Keys(), 1, "b").Changed);
  EXPECT_EQ(Keys().Get(1), before);

  const TRenameResult renamed = RenameTranslator(Keys(), 1, "B");
  EXPECT_TRUE(renamed.Changed);
  EXPECT_EQ(Keys().Get(1)->Name, "B");
  // The old entry still reads "b", so the new name went into the clone and not into the entry that
  // others may be holding.
  EXPECT_EQ(held->Name, "b");
}

TEST_F(TranslatorCommands, ReplaceFailsForAMissingRowOrPreset) {
  TEntryRef entry = TEntryRef::Make("replacement");
  ReplaceTranslator(project, 0, 4, entry);
  // Row 4 is the last valid row. The list holds the very entry passed in, not a copy of it.
  EXPECT_EQ(Keys().Get(4), entry.get());
  // One row past the end, one preset past the end, and a negative preset: each must raise the same
  // error.
  for (auto [preset, row] : {std::pair{0, 5}, std::pair{1, 0}, std::pair{-1, 0}}) {
    try {
      ReplaceTranslator(project, preset, row, TEntryRef::Make("x"));
      // Reached only when nothing was thrown. It records the failure without ending the test, so
      // the remaining pairs still run.
      ADD_FAILURE() << preset << "." << row;
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "Translator does not exist !");
    }
  }
}

}  // namespace
}  // namespace korvane
