/*
 * Checks how the help page is found, turned into a file address and handed to the shell. A
 * recording shell and scripted boxes stand in for the desktop, so the tests see each request and
 * each error text. The address is tried first, then the plain path, and only then is an error
 * shown.
 */
#include "app/help_overview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fake/recording_shell.h"
#include "scripted_boxes.h"
#include "support/temp_dir.h"

namespace korvane {
namespace {

TEST(HelpOverview, FileUrlsEncodeWhatAPathMayHoldBeyondPlainCharacters) {
  struct TCase {
    const char* Path;
    const char* Url;
  };
  // Slashes stay as separators, while a percent sign becomes %25 so it cannot be read as an
  // escape. Characters outside ASCII are encoded byte by byte, so the two UTF-8 bytes of é give
  // %C3%A9.
  const TCase cases[] = {
      {"/opt/korvane/help/index.html", "file:///opt/korvane/help/index.html"},
      {"/home/u/My Apps/help/index.html", "file:///home/u/My%20Apps/help/index.html"},
      {"/home/u/Velk's #1?/a%b", "file:///home/u/Velk%27s%20%231%3F/a%25b"},
      {"/home/jos\xC3\xA9/x", "file:///home/jos%C3%A9/x"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FileUrl(c.Path), c.Url) << c.Path;
}

// The program in build/, its help beside the build folder, as when it runs from the source tree.
class HelpOverviewRun : public ::testing::Test {
 protected:
  std::string ProgramFolder() const { return folder.File("build"); }
  void WriteHelp(const std::string& where) {
    std::filesystem::create_directories(folder.File(where));
    std::ofstream(folder.File(where + "/index.html")) << "<html></html>";
  }

  test::TTempDir folder;
  TRecordingShell shell;
  test::TScriptedBoxes boxes;
};

TEST_F(HelpOverviewRun, TheFirstHelpFolderThatHasThePageIsOpenedAsAnAddress) {
  // Both folders hold a page, and the one written last is expected, so the search order decides
  // and not which was made first.
  WriteHelp("share/korvane/help");
  WriteHelp("help");
  const std::string page = folder.File("help") + "/index.html";
  EXPECT_EQ(HelpIndexFile(ProgramFolder()), page);
  ShowHelpOverview(shell, boxes, ProgramFolder());
  EXPECT_EQ(shell.Requests, (std::vector<TRecordingShell::TRequest>{{FileUrl(page), "", true}}));
  EXPECT_TRUE(boxes.Shown.empty());
}

TEST_F(HelpOverviewRun, WhenNeitherAddressNorPathOpensAnErrorNamesTheFile) {
  shell.Accept = false;
  // No page exists in this test, so the lookup falls back to the help folder inside the program's
  // own folder.
  const std::string page = ProgramFolder() + "/help/index.html";
  ShowHelpOverview(shell, boxes, ProgramFolder());
  EXPECT_EQ(shell.Requests,
            (std::vector<TRecordingShell::TRequest>{{FileUrl(page), "", true}, {page, "", true}}));
  EXPECT_EQ(boxes.Shown, std::vector<std::string>{"Error showing the following file:\n" + page});
}

}  // namespace
}  // namespace korvane
