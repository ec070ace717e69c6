/*
 * Checks the text of desktop entries and the user's autostart entry made from it. DesktopExecLine
 * joins arguments into one Exec value, and WriteDesktopEntry writes the file or throws an
 * EDesktopEntryError that names the failed step. The shortcut functions report failure by their
 * result instead. Their tests redirect XDG_CONFIG_HOME to a temporary folder, which keeps the
 * user's own autostart folder out of it.
 */
#include "app/startup_shortcut.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/program_identity.h"
#include "app/temp_config_home.h"
#include "engine/ini_file.h"
#include "platform/desktop_entry.h"
#include "support/file_text.h"

namespace korvane {
namespace {

TEST(DesktopEntry, ExecArgumentsAreQuotedWhereTheyMustBe) {
  struct TCase {
    std::vector<std::string> Arguments;
    const char* Expected;
  };
  // A space or an apostrophe calls for quotes, and inside them the double quote, dollar sign,
  // backtick and backslash each get a backslash. A percent sign is doubled because it starts a
  // field code in Exec, but it needs no quotes. An empty argument must be written as a pair of
  // quotes or it would vanish from the line.
  const TCase cases[] = {
      {{"/opt/korvane/korvane", "/start"}, "/opt/korvane/korvane /start"},
      {{"/opt/My Apps/korvane"}, "\"/opt/My Apps/korvane\""},
      {{"/opt/Velk's/k"}, "\"/opt/Velk's/k\""},
      {{"/opt/a\"b$c`d\\e/k"}, "\"/opt/a\\\"b\\$c\\`d\\\\e/k\""},
      {{"/opt/100%/k"}, "/opt/100%%/k"},
      {{"/opt/k", ""}, "/opt/k \"\""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(DesktopExecLine(c.Arguments), c.Expected) << c.Expected;
}

TEST(DesktopEntry, WritesAnApplicationEntryAndNamesTheStepThatFailed) {
  test::TTempDir dir;
  const std::string folder = dir.File("autostart");
  WriteDesktopEntry(folder, "Velk's Korvane Pro.desktop", "Velk's Korvane Pro",
                    {"/opt/a\\b/korvane", "/start"}, "/opt/a b");
  // The one backslash of the path is two after quoting and four in the file, which the literal
  // below spells with eight.
  const std::string text = test::ReadFileText(folder + "/Velk's Korvane Pro.desktop");
  // The backslash is escaped by the quoting and again as a string value.
  EXPECT_EQ(text,
            "[Desktop Entry]\nType=Application\nName=Velk's Korvane Pro\n"
            "Exec=\"/opt/a\\\\\\\\b/korvane\" /start\nPath=/opt/a b\n");

  // A plain file stands where the parent folder would have to be, so the folder cannot be made.
  test::WriteFileText(dir.File("file"), "x");
  try {
    WriteDesktopEntry(dir.File("file/autostart"), "k.desktop", "k", {"/k"}, "");
    FAIL() << "no error";
  } catch (const EDesktopEntryError& error) {
    EXPECT_EQ(error.Step(), EDesktopEntryError::TStep::Folder);
    EXPECT_NE(std::string(error.what()).find(dir.File("file/autostart")), std::string::npos);
  }
  // Here the folder is fine, but a directory with content already has the entry's name, so no file
  // can be written there.
  std::filesystem::create_directories(folder + "/taken.desktop/inside");
  try {
    WriteDesktopEntry(folder, "taken.desktop", "k", {"/k"}, "");
    FAIL() << "no error";
  } catch (const EDesktopEntryError& error) {
    EXPECT_EQ(error.Step(), EDesktopEntryError::TStep::Entry);
  }
}

TEST(StartupShortcut, CreateFindAndDeleteTheUsersAutostartEntry) {
  test::TTempConfigHome home;
  const std::string file = home.Path() + "/autostart/" + ProgramBaseName() + ".desktop";
  EXPECT_EQ(StartupShortcutFile(), file);
  EXPECT_FALSE(StartupShortcutExists());
  // Deleting a shortcut that is not there gives false, not an exception.
  EXPECT_FALSE(DeleteStartupShortcut());

  std::string error;
  ASSERT_TRUE(CreateStartupShortcut(&error)) << error;
  EXPECT_TRUE(StartupShortcutExists());
  const TIniFile entry = TIniFile::FromFile(file);
  EXPECT_EQ(entry.ReadString("Desktop Entry", "Type"), "Application");
  EXPECT_EQ(entry.ReadString("Desktop Entry", "Name"), kProgramTitle);
  EXPECT_EQ(entry.ReadString("Desktop Entry", "Exec"), DesktopExecLine({ProgramFile()}));
  EXPECT_EQ(entry.ReadString("Desktop Entry", "Path"), ProgramFolder());

  EXPECT_TRUE(DeleteStartupShortcut());
  EXPECT_FALSE(StartupShortcutExists());
}

TEST(StartupShortcut, FailureIsFalseWithTheShortcutNamed) {
  test::TTempConfigHome home;
  test::WriteFileText(home.Path() + "/autostart", "a file where the folder goes");
  std::string error;
  EXPECT_FALSE(CreateStartupShortcut(&error));
  // The message names only the shortcut file; the step that failed is not passed on.
  EXPECT_EQ(error, "Error creating shortcut " + StartupShortcutFile() + ".");
}

}  // namespace
}  // namespace korvane
