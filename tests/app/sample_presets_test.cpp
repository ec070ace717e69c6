/*
 * Installs a small tree of sample presets into a temporary documents folder and checks the
 * outcome, the files and the build number that is kept between calls. The caller owns that number
 * and passes it by reference, so the tests call the installer several times with the same variable
 * to act out successive program starts. The last test checks how the target folder and the list of
 * source folders are put together from given paths.
 */
#include "app/sample_presets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/temp_dir.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

class SamplePresets : public ::testing::Test {
 protected:
  std::string Source() {
    const std::string source = dir.File("examples");
    // Creates both levels at once; the file below "more" shows that subfolders are copied too.
    fs::create_directories(source + "/more");
    test::WriteFileText(source + "/knob.kvpj", "[Project]\n");
    test::WriteFileText(source + "/more/pads.kvpj", "[Project]\n");
    return source;
  }

  test::TTempDir dir;
  // Built from dir, which has to stay declared above it because members are initialised in the
  // order of their declaration.
  const std::string presetFolder = dir.File("docs/Velk's Korvane");
  const std::string missing = dir.File("nowhere");
};

TEST_F(SamplePresets, CopiedOncePerBuildFromTheFirstSourceThatExists) {
  int installed = 0;
  // The missing folder comes first in the list, so this succeeds only if the installer goes on to
  // the next source.
  const TPresetInstall first =
      InstallSamplePresets(presetFolder, {missing, Source()}, installed, 7);
  EXPECT_EQ(first.Outcome, TPresetInstall::kInstalled);
  EXPECT_EQ(first.Folder, presetFolder + "/Presets");
  EXPECT_TRUE(fs::exists(presetFolder + "/Presets/more/pads.kvpj"));
  EXPECT_EQ(installed, 7);
  EXPECT_EQ(PresetsInstalledText(first.Folder),
            "Presets have been installed in \r\n" + first.Folder);

  // The first call left 7 in installed and the build is still 7, so there is nothing to do.
  EXPECT_EQ(InstallSamplePresets(presetFolder, {Source()}, installed, 7).Outcome,
            TPresetInstall::kUpToDate);
  // A user's own changes to an installed preset survive the next build's installation.
  test::WriteFileText(presetFolder + "/Presets/knob.kvpj", "mine");
  EXPECT_EQ(InstallSamplePresets(presetFolder, {Source()}, installed, 8).Outcome,
            TPresetInstall::kInstalled);
  EXPECT_EQ(test::ReadFileText(presetFolder + "/Presets/knob.kvpj"), "mine");
  EXPECT_EQ(installed, 8);
}

TEST_F(SamplePresets, AMissingSourceIsReportedOnceThenStaysQuiet) {
  int installed = 3;
  const TPresetInstall failed = InstallSamplePresets(presetFolder, {missing}, installed, 7);
  EXPECT_EQ(failed.Outcome, TPresetInstall::kFailed);
  EXPECT_EQ(failed.Error, "Error: cannot install presets. Please reintall Velk's Korvane Pro");
  // The failure is kept as -1 in the caller's number. The next call with it fails again but has an
  // empty error text, so the user is told once.
  EXPECT_EQ(installed, -1);
  const TPresetInstall again = InstallSamplePresets(presetFolder, {missing}, installed, 7);
  EXPECT_EQ(again.Outcome, TPresetInstall::kFailed);
  EXPECT_EQ(again.Error, "");
}

TEST_F(SamplePresets, FolderAndSources) {
  EXPECT_EQ(PresetFolder("", "/home/u/Documents"), "/home/u/Documents/Velk's Korvane");
  // A folder that is set is used as it stands; the product's subfolder is added only to the
  // documents folder.
  EXPECT_EQ(PresetFolder("/data/mine", "/home/u/Documents"), "/data/mine");
  EXPECT_EQ(SamplePresetSources("/opt/korvane/bin"),
            (std::vector<std::string>{"/opt/korvane/bin/examples", "/opt/korvane/examples",
                                      "/opt/korvane/share/korvane/examples"}));
}

}  // namespace
}  // namespace korvane
