#include "app/shell_services.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/headless_message_boxes.h"
#include "app/program_identity.h"
#include "platform/fake/recording_shell.h"

namespace korvane {
namespace {

class ShellServices : public ::testing::Test {
 protected:
  ShellServices() { SetShell(&shell_); }
  ~ShellServices() override { SetShell(nullptr); }

  TRecordingShell shell_;
  std::ostringstream shown_;
  THeadlessMessageBoxes boxes_{shown_};
};

TEST_F(ShellServices, DocumentOpenedThroughTheShell) {
  EXPECT_TRUE(ShowDocument("/home/u/set.txt", boxes_));
  EXPECT_EQ(shell_.Requests, (std::vector<TRecordingShell::TRequest>{{"/home/u/set.txt", ""}}));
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
                                 {"https://example.org/korvane", ""},
                                 {"file://" + ProgramFolder() + "/help/index.html", ""}}));
}

}  // namespace
}  // namespace korvane
