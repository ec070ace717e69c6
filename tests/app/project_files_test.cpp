/*
 * Checks opening, saving, merging, closing and starting projects, mainly that changes are not lost
 * without the user's consent. Scripted boxes answer the questions in order and record their texts,
 * while openChoice and saveChoice stand for what the file dialogs return. Each test then compares
 * the project in memory, the modified flag, the file on disk and the recent files. A save that
 * fails or is cancelled must also stop the close that asked for it.
 */
#include "app/project_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/preset_handler.h"
#include "engine/trans_engine.h"
#include "engine/trans_list.h"

#include "window_parts_fixture.h"

namespace korvane::test {
namespace {

using TFiles = std::vector<std::string>;

// One entry as clipboard text, for tests that need a project with content but no file.
constexpr const char* kPastedEntry =
    "Name=pasted\r\nIncoming=MID1904060\r\nOutgoing=MID1B00101\r\nOptions=Actv01\r\n";

// A started controller with the window's project commands over its project.
class ProjectFilesTest : public WindowPartsTest {
 protected:
  void SetUp() override {
    WindowPartsTest::SetUp();
    MakeParts(true);
  }

  // The fixture's project from its own file, loaded, with its entry duplicated: modified.
  std::string LoadedAndChanged() {
    const std::string file = WriteFile("set.kvpj", kProjectText);
    EXPECT_TRUE(files->Load(file, true, false));
    editing->SelectPresets({0});
    // The copy lands in row 1, so memory now holds two entries and the file one.
    EXPECT_EQ(editing->DuplicateTranslator(0), 1);
    EXPECT_TRUE(editing->ShownModified());
    return file;
  }

  // Gives -1 when there is no preset, which keeps that apart from a preset with no entries.
  int Entries() const { return Project().Count() > 0 ? Project().Get(0)->Count() : -1; }
};

struct TCloseCase {
  const char* name;
  TBoxButton answer;
  bool closes;
  // Whether the duplicate reached the file on disk, whatever became of the project in memory.
  bool saved;
};

// GoogleTest finds this by overload and prints the case's name in failures instead of its raw
// bytes.
void PrintTo(const TCloseCase& c, std::ostream* out) {
  *out << c.name;
}

class SaveQuestionOnClose : public ProjectFilesTest,
                            public ::testing::WithParamInterface<TCloseCase> {};

// Whatever the answer, nothing the user did not give up is lost.
TEST_P(SaveQuestionOnClose, EachAnswerKeepsOrSavesTheChanges) {
  const TCloseCase& c = GetParam();
  const std::string file = LoadedAndChanged();
  scripted.Script = {{c.answer}};
  EXPECT_EQ(files->Close(), c.closes);
  EXPECT_EQ(scripted.Shown,
            (TFiles{"You have made changes to Project \"set.kvpj\". Do you want to save it ?"}));
  // Entries are numbered from 0 in the file, so Name1 is there only if the duplicate was saved.
  EXPECT_EQ(ReadFile(file).find("Name1=") != std::string::npos, c.saved);
  if (c.closes) {
    EXPECT_EQ(Project().Count(), 0);
    EXPECT_FALSE(editing->Modified().Flag());
    EXPECT_EQ(editing->Title(), "Velk's Korvane Pro");
  } else {
    EXPECT_EQ(Entries(), 2);
    EXPECT_TRUE(editing->ShownModified());
    EXPECT_EQ(editing->Title(), "set.kvpj * Velk's Korvane Pro");
  }
}

// The case names become part of the test names, so they must be made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Answers, SaveQuestionOnClose,
                         ::testing::Values(TCloseCase{"Cancel", kButtonCancel, false, false},
                                           TCloseCase{"No", kButtonNo, true, false},
                                           TCloseCase{"Yes", kButtonYes, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectFilesTest, WithoutAFileYesGoesThroughSaveAsAndItsCancelStopsTheClose) {
  std::vector<std::string> problems;
  // There is no preset yet, so pasting creates one. The project now has changes but no file name.
  editing->PasteTranslators(kPastedEntry, problems);
  ASSERT_EQ(Project().Count(), 1);
  scripted.Script = {{kButtonYes}, {kButtonYes}};
  // saveChoice is still empty, which acts as a cancelled save dialog. The close is given up and
  // the entry stays.
  EXPECT_FALSE(files->Close());
  EXPECT_EQ(scripted.Shown.front(),
            "You have changed this project. Do you want to save it to a file?");
  EXPECT_EQ(saveDialogs, 1);
  EXPECT_EQ(Entries(), 1);

  saveChoice = folder.File("new.kvpj");
  EXPECT_TRUE(files->Close());
  EXPECT_NE(ReadFile(*saveChoice).find("Name0=pasted"), std::string::npos);
  // A file saved for the first time also joins the recent files.
  EXPECT_EQ(recent.Files(), (TFiles{*saveChoice}));
}

// A save that fails must not let the close drop the changes.
TEST_F(ProjectFilesTest, AFailedSaveIsReportedAndStopsTheClose) {
  LoadedAndChanged();
  // The folder does not exist, so the write fails. The empty file name below makes the save ask
  // for this path instead of using set.kvpj.
  saveChoice = folder.File("no such folder/set.kvpj");
  Project().SetFileName("");
  editing->Modified().Mark();
  scripted.Script = {{kButtonYes}};
  EXPECT_FALSE(files->Close());
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(Entries(), 2);
  EXPECT_TRUE(editing->Modified().Flag());
}

// A preset the file cannot take (a name with a line break) is still only in the program.
TEST_F(ProjectFilesTest, APresetThatCouldNotBeWrittenKeepsTheProjectModified) {
  const std::string file = LoadedAndChanged();
  Project().Get(0)->SetName("two\nlines");
  scripted.Script = {{kButtonYes}};
  EXPECT_FALSE(files->Close());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("could not be written"), std::string::npos) << errors[0];
  // The save counts as failed although the file itself could be written to, so the flag stays set
  // and the close stops.
  EXPECT_TRUE(editing->Modified().Flag());
  EXPECT_EQ(Entries(), 2);
}

TEST_F(ProjectFilesTest, AnUnchangedProjectIsClosedOnlyAfterTheQuestion) {
  const std::string file = WriteFile("set.kvpj", kProjectText);
  ASSERT_TRUE(files->Load(file, true, false));
  // Without changes there is nothing to save, so a plain confirmation is asked, and No keeps the
  // project.
  scripted.Script = {{kButtonNo}};
  EXPECT_FALSE(files->Close());
  EXPECT_EQ(scripted.Shown, (TFiles{"Are you sure you want to close the current project?"}));
  EXPECT_EQ(Project().Count(), 1);
  EXPECT_TRUE(files->Close());
  EXPECT_EQ(Project().Count(), 0);
}

TEST_F(ProjectFilesTest, NewProjectAsksThenStartsWithOneUnchangedPreset) {
  ASSERT_TRUE(files->Load(WriteFile("set.kvpj", kProjectText), true, false));
  scripted.Script = {{kButtonNo}};
  EXPECT_FALSE(files->NewProject());
  EXPECT_EQ(Project().Get(0)->Name, "Notes");

  EXPECT_TRUE(files->NewProject());
  EXPECT_EQ(scripted.Shown.back(),
            "This will close the current project and create a new empty one.\r\nDo you want to "
            "continue?");
  ASSERT_EQ(Project().Count(), 1);
  EXPECT_EQ(Project().Get(0)->Name, "New Preset");
  // The new preset is selected at once, yet adding it leaves the flag clear, so an untouched new
  // project is not taken for a changed one.
  EXPECT_EQ(editing->CurrentPreset(), 0);
  EXPECT_FALSE(editing->Modified().Flag());
  EXPECT_EQ(Project().FileName, "");
}

// The merged presets are in no file yet: the project is modified, and keeps its own file.
TEST_F(ProjectFilesTest, MergeAddsPresetsKeepsTheFileNameAndTheRecentFiles) {
  const std::string file = WriteFile("set.kvpj", kProjectText);
  ASSERT_TRUE(files->Load(file, true, false));
  EXPECT_EQ(recent.Files(), (TFiles{file}));
  openChoice = WriteFile("other.kvpj", "[Project]\nVersion=2\n[Preset.0]\nName=Other\n");
  EXPECT_TRUE(files->Merge());
  EXPECT_EQ(Project().Count(), 2);
  EXPECT_EQ(Project().FileName, file);
  // Project and controller each report a file name, and both must stay on the first file, or a
  // later save could go to the merged one.
  EXPECT_EQ(controller->ProjectFile(), file);
  EXPECT_EQ(recent.Files(), (TFiles{file}));
  EXPECT_TRUE(editing->ShownModified());
  EXPECT_TRUE(scripted.Shown.empty()) << "no save question before a merge";
}

TEST_F(ProjectFilesTest, OpenAsksToSaveThenLoadsAndListsTheFile) {
  LoadedAndChanged();
  openChoice = WriteFile("other.kvpj", "[Project]\nVersion=2\n[Preset.0]\nName=Other\n");
  // Cancel stops the open before anything is loaded, so "Notes" is still there.
  scripted.Script = {{kButtonCancel}};
  EXPECT_FALSE(files->Open());
  EXPECT_EQ(Project().Get(0)->Name, "Notes");
  scripted.Script = {{kButtonNo}};
  EXPECT_TRUE(files->Open());
  EXPECT_EQ(Project().Get(0)->Name, "Other");
  EXPECT_FALSE(editing->Modified().Flag());
  // Opening a file selects no preset, unlike starting a new project.
  EXPECT_EQ(editing->CurrentPreset(), -1);
  EXPECT_EQ(recent.Files().front(), *openChoice);
  // Opening a missing file fails and does not push it to the front of the recent files.
  EXPECT_FALSE(files->OpenRecent(folder.File("gone.kvpj")));
  EXPECT_EQ(recent.Files().front(), *openChoice);
}

TEST_F(ProjectFilesTest, SavingWithoutDefaultPortsWarnsUntilTheBoxIsTicked) {
  std::vector<std::string> problems;
  editing->PasteTranslators(kPastedEntry, problems);
  saveChoice = folder.File("bare.kvpj");
  // OK with the box ticked: the save goes through, and the tick sets DontShowDefaultPortWarning.
  scripted.Script = {{kButtonOk, true}};
  EXPECT_TRUE(files->Save());
  EXPECT_EQ(scripted.Shown.size(), 1u);
  EXPECT_TRUE(scripted.Shown[0].starts_with("Warning: no default MIDI ports set!\r\n"));
  EXPECT_TRUE(files->DontShowDefaultPortWarning);
  EXPECT_FALSE(editing->Modified().Flag());
  // There are still no default ports, but the warning is off, so the count of boxes stays at 1.
  EXPECT_TRUE(files->Save());
  EXPECT_EQ(scripted.Shown.size(), 1u);
  EXPECT_EQ(saveDialogs, 1) << "the second save goes to the project's file";
}

TEST_F(ProjectFilesTest, SaveOnAReadOnlyFileGoesToSaveAs) {
  const std::string file = LoadedAndChanged();
  // Takes away the right to write, so the save cannot go to the project's own file.
  std::filesystem::permissions(
      file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  saveChoice = folder.File("copy.kvpj");
  EXPECT_TRUE(files->Save());
  EXPECT_EQ(saveDialogs, 1);
  // The project takes on the new name, so later saves go to the copy.
  EXPECT_EQ(Project().FileName, *saveChoice);
}

}  // namespace
}  // namespace korvane::test
