/*
 * Runs the commands of the preset list against a TPresetHandler that has no engine callbacks. The
 * tests look at the index a command returns, where -1 means that no preset resulted, and then at
 * the names and entries left in the project. Names come from the same free-name and name-check
 * rules the commands apply themselves.
 */
#include "engine/preset_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/preset_handler.h"
#include "engine/trans_list.h"
#include "engine/translate_params.h"

namespace korvane {
namespace {

using Strings = std::vector<std::string>;

class PresetCommands : public ::testing::Test {
 protected:
  void Add(const Strings& names) {
    for (const std::string& name : names)
      ASSERT_TRUE(project.AddPreset(name)) << name;
  }

  Strings Names() const {
    Strings names;
    for (int i = 0; i < project.Count(); ++i)
      names.push_back(project.Get(i)->Name);
    return names;
  }

  TGlobalTranslateParams context;
  TPresetHandler project{context, {}};
};

TEST_F(PresetCommands, NewPresetIsAppendedActiveUnderTheFirstFreeName) {
  Add({"New Preset", "new preset 2"});
  // "New Preset" is taken, and so is number 2 because case is ignored; number 3 is free and lands
  // at index 2.
  EXPECT_EQ(NewPreset(project), 2);
  EXPECT_EQ(Names(), (Strings{"New Preset", "new preset 2", "New Preset 3"}));
  EXPECT_TRUE(project.Get(2)->Active);
}

TEST_F(PresetCommands, DuplicateAppendsANamedCopyOfTheCurrentPreset) {
  Add({"Drums", "Copy of Drums", "Copy (3) of Drums"});
  project.Get(2)->Add(TEntryRef::Make("hit"));
  // The source loses its own prefix first: "Copy (3) of Drums" becomes "Drums", whose plain copy
  // name is taken, so number 2 is used.
  EXPECT_EQ(DuplicatePreset(project, 2), 3);
  EXPECT_EQ(project.Get(3)->Name, "Copy (2) of Drums");
  ASSERT_EQ(project.Get(3)->Count(), 1);
  // The copy holds an entry object of its own, so editing one preset leaves the other alone.
  EXPECT_NE(project.Get(3)->Get(0), project.Get(2)->Get(0));

  // Without a current preset, or for one without a name, Save Preset As runs instead.
  EXPECT_EQ(DuplicatePreset(project, -1), -1);
  project.Get(0)->SetName("");
  EXPECT_EQ(DuplicatePreset(project, 0), -1);
  EXPECT_EQ(project.Count(), 4);
}

TEST_F(PresetCommands, SavePresetAsNamesCopiesOrMakesTheResultAndActivatesIt) {
  Add({"Drums", ""});
  project.Get(0)->Add(TEntryRef::Make("hit"));
  EXPECT_EQ(SavePresetAs(project, 0, "Drums 2"), 2);
  EXPECT_EQ(project.Get(2)->Count(), 1);
  // A preset without a name is named where it stands, while the named one above was copied to the
  // end.
  EXPECT_EQ(SavePresetAs(project, 1, "Bass"), 1);
  EXPECT_EQ(SavePresetAs(project, -1, "Lead"), 3);
  EXPECT_EQ(Names(), (Strings{"Drums", "Bass", "Drums 2", "Lead"}));
  for (int i = 1; i < 4; ++i)
    EXPECT_TRUE(project.Get(i)->Active) << i;
  // "lead" collides with "Lead", so nothing is added.
  EXPECT_EQ(SavePresetAs(project, -1, "lead"), -1);
}

TEST_F(PresetCommands, DeleteSelectsTheLowestDeletedPositionWithinTheList) {
  struct TCase {
    std::vector<int> rows;
    Strings left;
    int select;
    bool currentCleared;
  };
  // The selection is the lowest deleted row, limited to the last row left: deleting 2 and 3 of
  // four leaves rows 0 and 1, so 2 becomes 1. With nothing left or nothing deleted it is -1.
  // CurrentCleared is set in the cases that delete exactly one row.
  const TCase cases[] = {
      {{1}, {"A", "C", "D"}, 1, true}, {{3}, {"A", "B", "C"}, 2, true},
      {{3, 1}, {"A", "C"}, 1, false},  {{2, 3}, {"A", "B"}, 1, false},
      {{0, 1, 2, 3}, {}, -1, false},   {{}, {"A", "B", "C", "D"}, -1, false},
  };
  for (const TCase& c : cases) {
    TGlobalTranslateParams ownContext;
    TPresetHandler own(ownContext, {});
    for (const char* name : {"A", "B", "C", "D"})
      own.AddPreset(name);
    const TDeletedPresets deleted = DeletePresets(own, c.rows);
    Strings left;
    for (int i = 0; i < own.Count(); ++i)
      left.push_back(own.Get(i)->Name);
    EXPECT_EQ(left, c.left) << testing::PrintToString(c.rows);
    EXPECT_EQ(deleted.Select, c.select) << testing::PrintToString(c.rows);
    EXPECT_EQ(deleted.CurrentCleared, c.currentCleared) << testing::PrintToString(c.rows);
    EXPECT_EQ(deleted.Changed, !c.rows.empty());
  }
}

TEST_F(PresetCommands, DeleteMessages) {
  Add({"Drums", "Keys"});
  EXPECT_EQ(DeletePresetsMessage(project, {}), "Please select a Preset to delete.");
  EXPECT_EQ(DeletePresetsMessage(project, {1}),
            "Are you sure to delete Preset \"Keys\" ?\r\nThis can't be undone later !");
  EXPECT_EQ(DeletePresetsMessage(project, {0, 1}),
            "Are you sure you want to delete these 2 presets?\r\nThis can't be undone later !");
}

TEST_F(PresetCommands, RenameChecksTheNameAndLeavesNoneAlone) {
  // AddPreset itself accepts "[none]"; the refusal belongs to the rename.
  Add({"Drums", "Keys", "[none]"});
  EXPECT_EQ(RenamePreset(project, 0, "keys").Error, "A Preset with this name already exists !");
  EXPECT_EQ(RenamePreset(project, 0, "[NONE]").Error, "You can't name a Preset \"[none]\".");
  EXPECT_EQ(RenamePreset(project, 0, "").Error, "This is an invalid name for a Preset");
  EXPECT_FALSE(RenamePreset(project, 0, "Drums").Changed);
  // A change of case alone is a rename, since the name found is the preset's own.
  EXPECT_TRUE(RenamePreset(project, 0, "DRUMS").Changed);
  EXPECT_FALSE(RenamePreset(project, 2, "Other").Changed);
  EXPECT_EQ(Names(), (Strings{"DRUMS", "Keys", "[none]"}));
}

}  // namespace
}  // namespace korvane
