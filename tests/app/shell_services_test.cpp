/*
 * Checks how documents, web pages and internet shortcuts are handed to the system's shell. The
 * fixture puts a recording shell in place of the real one, so nothing is opened and each request
 * can be compared. Error boxes go to a text stream, which stays empty as long as the shell
 * accepts.
 */
#include "app/shell_services.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/headless_message_boxes.h"
#include "app/program_identity.h"
#include "platform/fake/recording_shell.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace korvane {
namespace {

class ShellServices : public ::testing::Test {
 protected:
  // The shell is set for the whole program, so the destructor has to take it out again: shell_
  // ends with the fixture, and a pointer left behind would dangle.
  ShellServices() { SetShell(&shell_); }
  ~ShellServices() override { SetShell(nullptr); }

  TRecordingShell shell_;
  // Declared above boxes_, which is built on it.
  std::ostringstream shown_;
  THeadlessMessageBoxes boxes_{shown_};
};

TEST_F(ShellServices, DocumentOpenedThroughTheShell) {
  EXPECT_TRUE(ShowDocument("/home/u/set.txt", boxes_));
  EXPECT_EQ(shell_.Requests,
            (std::vector<TRecordingShell::TRequest>{{"/home/u/set.txt", "", true}}));
  EXPECT_EQ(shown_.str(), "");
}

TEST_F(ShellServices, RefusedDocumentShowsAnErrorBoxWithThePath) {
  shell_.Accept = false;
  EXPECT_FALSE(ShowDocument("/home/u/set.pdf", boxes_));
  EXPECT_EQ(shown_.str(), "Error: Error showing the following file:\n/home/u/set.pdf\n");
}

TEST_F(ShellServices, WebPages) {
  EXPECT_TRUE(ShowWebPage("https://example.org/korvane", false, boxes_));
  EXPECT_TRUE(ShowWebPage("help/index.html", true, boxes_));
  EXPECT_EQ(shell_.Requests, (std::vector<TRecordingShell::TRequest>{
                                 {"https://example.org/korvane", "", true},
                                 {"file://" + ProgramFolder() + "/help/index.html", "", true}}));
}

TEST_F(ShellServices, InternetShortcutsOpenTheirWebAddress) {
  struct TCase {
    const char* Content;
    const char* Opened;  // empty: the file itself
  };
  const TCase cases[] = {
      {"[InternetShortcut]\r\nURL=https://example.org/set\r\n", "https://example.org/set"},
      {"[internetshortcut]\nurl=HTTP://example.org/set\n", "HTTP://example.org/set"},
      {"[InternetShortcut]\r\nURL=file:///usr/bin/xterm\r\n", ""},
      {"[InternetShortcut]\r\n", ""},
      {"not an ini file", ""},
  };
  test::TTempDir dir;
  const std::string file = dir.File("set.url");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Content);
    test::WriteFileText(file, c.Content);
    // The shell is shared by all the cases, so the requests of the last one are removed first.
    shell_.Requests.clear();
    EXPECT_TRUE(ShowInternetShortcut(file, boxes_));
    const std::string opened = *c.Opened != 0 ? c.Opened : file;
    EXPECT_EQ(shell_.Requests, (std::vector<TRecordingShell::TRequest>{{opened, "", true}}));
  }
}

}  // namespace
}  // namespace korvane
