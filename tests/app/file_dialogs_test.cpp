/*
 * Checks the text work behind the file dialogs without opening one: splitting filter strings,
 * choosing the folder and name a dialog starts with, and naming text exports after a preset or
 * project. The functions return plain values; the one effect on disk is the preset folder, made
 * when it is proposed.
 */
#include "app/file_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/preset_handler.h"
#include "engine/translate_params.h"
#include "support/temp_dir.h"

namespace korvane {
namespace {

TEST(FileDialogs, FiltersSplitIntoDescriptionAndPatterns) {
  EXPECT_EQ(FileFilters(kOpenProjectDialog.Filter),
            (std::vector<TFileFilter>{{"Korvane Projects (*.kvpj)", "*.kvpj"},
                                      {"Korvane 1.3 Presets (*.ini)", "*.ini"},
                                      {"All files (*.*)", "*.*"}}));
  // Parts are taken in pairs, so the third one has no pattern and is dropped.
  EXPECT_EQ(FileFilters("Text|*.txt|Dangling"), (std::vector<TFileFilter>{{"Text", "*.txt"}}));
  EXPECT_TRUE(FileFilters("").empty());
}

TEST(FileDialogs, ProjectDialogsProposeTheProjectThenTheLastFolderThenThePresetFolder) {
  test::TTempDir dir;
  const std::string presets = dir.File("docs/Velk's Korvane");
  EXPECT_EQ(ProposeProjectFile(kSaveProjectDialog, "/music/live.kvpj", "/old/x.kvpj", presets),
            (TDialogProposal{"/music", "live.kvpj"}));
  EXPECT_EQ(ProposeProjectFile(kOpenProjectDialog, "", "/old/x.kvpj", presets),
            (TDialogProposal{"/old", "KorvaneProject.kvpj"}));
  // With no project open, saving proposes no name, whereas opening proposes a default one.
  EXPECT_EQ(ProposeProjectFile(kSaveProjectDialog, "", "/old/x.kvpj", presets),
            (TDialogProposal{"/old", ""}));
  // The calls so far found a better folder, so the preset folder must not have been created yet.
  EXPECT_FALSE(std::filesystem::exists(presets));
  EXPECT_EQ(ProposeProjectFile(kSaveProjectDialog, "", "", presets),
            (TDialogProposal{presets, ""}));
  EXPECT_TRUE(std::filesystem::is_directory(presets)) << "made with its parents";

  EXPECT_EQ(ProposeSettingsFile("/a/mine.kvps", "/b/last.kvps"), "/a/mine.kvps");
  EXPECT_EQ(ProposeSettingsFile("", "/b/last.kvps"), "/b/last.kvps");
  EXPECT_EQ(ProposeSettingsFile("", ""), "TranslatorSettings.kvps");
}

TEST(FileDialogs, TextExportsProposeSafeNamesBesideTheProject) {
  TGlobalTranslateParams context;
  TPresetHandler project(context, {});
  project.AddPreset("Drums: A/B <live>?");
  project.AddPreset("");
  // The characters : / < > and ? are removed, not replaced, so "A/B" becomes "AB"; spaces stay.
  EXPECT_EQ(PresetTextFileName(project, 0), "Drums AB live.txt");
  EXPECT_EQ(PresetTextFileName(project, 1), "(unnamed).txt");
  // A project without a file name has no folder to propose.
  EXPECT_EQ(TextExportFolder(project), "");
  project.SetFileName("/music/live set.kvpj");
  EXPECT_EQ(ProjectTextFileName(project), "live set.txt");
  EXPECT_EQ(TextExportFolder(project), "/music");
}

}  // namespace
}  // namespace korvane
