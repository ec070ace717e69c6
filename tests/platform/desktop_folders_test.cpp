/*
 * Checks how the configuration and documents folders follow from HOME, XDG_CONFIG_HOME and the
 * user-dirs.dirs list. Each result depends on the variables in force at the call, so the order of
 * settings and checks matters.
 */
#include "platform/desktop_folders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "app/temp_config_home.h"

namespace korvane {
namespace {

using test::TScopedVariable;

TEST(UserConfigFolder, AbsoluteXdgFolderElseHomeConfig) {
  TScopedVariable home("HOME", "/home/u");
  {
    TScopedVariable config("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(UserConfigFolder(), "/tmp/cfg");
  }
  {
    TScopedVariable config("XDG_CONFIG_HOME", "relative/cfg");
    EXPECT_EQ(UserConfigFolder(), "/home/u/.config");
  }
  TScopedVariable config("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(UserConfigFolder(), "/home/u/.config");
  TScopedVariable noHome("HOME", nullptr);
  // With both variables unset there is no base for a folder, so the call throws.
  EXPECT_THROW(UserConfigFolder(), std::runtime_error);
}

TEST(UserDocumentsFolder, TheUsersListedFolderElseHomeDocuments) {
  // The trailing slash must not be doubled: "/home/u/" still gives "/home/u/Documents".
  TScopedVariable home("HOME", "/home/u/");
  test::TTempConfigHome config;
  EXPECT_EQ(UserDocumentsFolder(), "/home/u/Documents");
  struct TCase {
    const char* list;
    const char* expected;
  };
  const TCase cases[] = {
      {"# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       "/home/u/Dokumente"},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"/data/docs\"\n", "/data/docs"},
      // Not absolute: the default.
      {"XDG_DOCUMENTS_DIR=\"docs\"\n", "/home/u/Documents"},
  };
  for (const TCase& c : cases) {
    // The temporary stream closes at the end of the statement, so the list is complete before it
    // is read, and each case replaces the previous one.
    std::ofstream(config.Path() + "/user-dirs.dirs") << c.list;
    EXPECT_EQ(UserDocumentsFolder(), c.expected) << c.list;
  }
}

}  // namespace
}  // namespace korvane
