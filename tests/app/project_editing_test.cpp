/*
 * Checks the editing commands of a project together with the modified flag and the window title
 * that follow from them. Commands on entries work on the current preset, which SelectPresets sets
 * when exactly one is selected. A command that really changes something marks the project, and the
 * flag's OnChanged callback lets the fixture record each new title. Copying and pasting pass
 * entries along as text.
 */
#include "app/project_editing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "actions/action_registration.h"
#include "engine/preset_handler.h"
#include "engine/row_moves.h"
#include "engine/trans_list.h"
#include "engine/translate_params.h"

namespace korvane {
namespace {

using Rows = std::vector<int>;

class ProjectEditing : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, so the actions are registered by the time
  // entries are made or pasted.
  static void SetUpTestSuite() { RegisterAllActions(); }

  void SetUp() override {
    // Records one title for each reported change, so the length of titles tells how often the flag
    // really changed.
    editing.Modified().OnChanged = [this] { titles.push_back(editing.Title()); };
  }

  // Presets "Keys" (entries "a", "b", "c") and "Pads", "Keys" current, nothing modified.
  void TwoPresets() {
    project.AddPreset("Keys");
    project.AddPreset("Pads");
    for (const char* name : {"a", "b", "c"})
      project.Get(0)->Add(TEntryRef::Make(name));
    editing.SelectPresets({0});
  }

  bool MarksModified(const std::function<void()>& command) {
    // Cleared first, so that the result speaks for this command alone and not for an earlier one.
    editing.Modified().Clear();
    command();
    return editing.Modified().Flag();
  }

  // The order matters: project is built on context, and editing on project.
  TGlobalTranslateParams context;
  TPresetHandler project{context, {}};
  TProjectEditing editing{project};
  std::vector<std::string> titles;
};

TEST_F(ProjectEditing, TitleShowsTheFileNameAndTheModifiedState) {
  EXPECT_EQ(editing.Title(), "Velk's Korvane Pro");
  // Without a file name and without presets a project is never shown as modified.
  editing.Modified().Mark();
  EXPECT_FALSE(editing.ShownModified());
  EXPECT_EQ(editing.Title(), "Velk's Korvane Pro");

  project.AddPreset("Keys");
  // The flag has been set since Mark. The first preset is what lets it show.
  EXPECT_EQ(editing.Title(), "Velk's Korvane Pro * ");
  project.SetFileName("/home/me/projects/live.kvpj");
  EXPECT_EQ(editing.Title(), "live.kvpj * Velk's Korvane Pro");
  editing.Modified().Clear();
  EXPECT_EQ(editing.Title(), "live.kvpj - Velk's Korvane Pro");
  // Two titles, one from Mark and one from Clear. Adding the preset and setting the file name
  // reported nothing by themselves.
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Velk's Korvane Pro", "live.kvpj - Velk's Korvane Pro"}));
}

TEST_F(ProjectEditing, SuppressedTrackingNeitherMarksNorClears) {
  TwoPresets();
  {
    // Tracking is off for as long as this object lives, so the Mark inside the block is lost.
    TModifiedState::TSuppressed loading(editing.Modified());
    editing.Modified().Mark();
    EXPECT_FALSE(editing.Modified().Flag());
  }
  editing.Modified().Mark();
  {
    TModifiedState::TSuppressed closing(editing.Modified());
    // Ignored in the same way, so the flag set just before survives the block.
    editing.Modified().Clear();
  }
  EXPECT_TRUE(editing.Modified().Flag());
  // Only real changes reach the title.
  EXPECT_EQ(titles.size(), 1u);
}

TEST_F(ProjectEditing, EveryChangeOfTheUsersMarksTheProjectModified) {
  TwoPresets();
  struct TCase {
    const char* command;
    std::function<void()> run;
    bool marks;
  };
  // The cases share one project and run in this order, and some need the one before: renaming to
  // "first" is no change because the case above did it. "keys" counts as taken although the preset
  // is called "Keys".
  const TCase cases[] = {
      // An empty entry is not stored; editing it is the change.
      {"add translator", [&] { editing.AddTranslator(-1); }, false},
      {"duplicate translator", [&] { editing.DuplicateTranslator(0); }, true},
      {"rename translator", [&] { editing.RenameTranslator(0, "first"); }, true},
      {"rename translator to its name", [&] { editing.RenameTranslator(0, "first"); }, false},
      {"rename translator to nothing", [&] { editing.RenameTranslator(0, ""); }, false},
      {"deactivate translator",
       [&] {
         editing.SetTranslatorsActive({0, 1}, false);
       },
       true},
      {"deactivate again",
       [&] {
         // Both entries are inactive already, so nothing changes and nothing is marked.
         editing.SetTranslatorsActive({0, 1}, false);
       },
       false},
      {"replace translator", [&] { editing.ReplaceTranslator(1, TEntryRef::Make("x")); }, true},
      {"move translators", [&] { editing.MoveTranslators({1}, 1); }, true},
      {"move beyond the end",
       [&] {
         // There are four entries by now and no row 5. One bad row refuses the whole move,
         // including row 0.
         editing.MoveTranslators({0, 5}, 1);
       },
       false},
      {"copy", [&] { editing.CopyTranslators({0}); }, false},
      {"paste",
       [&] {
         std::vector<std::string> errors;
         editing.PasteTranslators(editing.CopyTranslators({0}).MachineText, errors);
       },
       true},
      {"paste nothing",
       [&] {
         std::vector<std::string> errors;
         editing.PasteTranslators("", errors);
       },
       false},
      {"delete translator", [&] { editing.DeleteTranslators({0}); }, true},
      {"delete no translator", [&] { editing.DeleteTranslators({}); }, false},
      {"new preset", [&] { editing.NewPreset(); }, true},
      {"duplicate preset", [&] { editing.DuplicatePreset(); }, true},
      {"save preset as", [&] { editing.SavePresetAs("Lead"); }, true},
      {"rename preset", [&] { editing.RenamePreset(1, "Drums"); }, true},
      {"rename preset to a taken name", [&] { editing.RenamePreset(1, "keys"); }, false},
      {"move presets", [&] { editing.MovePresets({1}, -1); }, true},
      {"delete presets",
       [&] {
         // Rows 2 and 3 exist because earlier cases added presets.
         editing.DeletePresets({2, 3});
       },
       true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(MarksModified(c.run), c.marks) << c.command;
}

TEST_F(ProjectEditing, MovesKeepTheCurrentPresetAndTheModifiedFlagFollowsEachMove) {
  TwoPresets();
  project.AddPreset("Bass");
  editing.SelectPresets({2});
  // Row 2 goes up by two places to row 0, and the returned rows are the new positions. The current
  // preset moves with it.
  EXPECT_EQ(editing.MovePresets({2}, TopOffset({2})), (Rows{0}));
  EXPECT_EQ(editing.CurrentPreset(), 0);
  EXPECT_EQ(editing.Current()->Name, "Bass");
  EXPECT_TRUE(editing.Modified().Flag());

  // Several deleted, the current one among them: none is current.
  EXPECT_EQ(editing.DeletePresets({0, 2}), 0);
  EXPECT_EQ(editing.CurrentPreset(), -1);
  EXPECT_EQ(project.Get(0)->Name, "Keys");
}

TEST_F(ProjectEditing, CutCopiesThenDeletes) {
  TwoPresets();
  TEntryClipboard copied;
  EXPECT_EQ(editing.CutTranslators({1, 2}, copied), 0);
  EXPECT_EQ(project.Get(0)->Count(), 1);
  std::vector<std::string> errors;
  // Pasting goes into the current preset, so this carries the entries from Keys to Pads.
  editing.SelectPresets({1});
  EXPECT_EQ(editing.PasteTranslators(copied.MachineText, errors), (Rows{0, 1}));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(project.Get(1)->Get(1)->Name, "c");

  // With two presets selected none is current, so adding returns -1 and copying gives an empty
  // text.
  editing.SelectPresets({0, 1});
  EXPECT_EQ(editing.Current(), nullptr);
  EXPECT_EQ(editing.AddTranslator(-1), -1);
  EXPECT_TRUE(editing.CopyTranslators({0}).MachineText.empty());
}

}  // namespace
}  // namespace korvane
