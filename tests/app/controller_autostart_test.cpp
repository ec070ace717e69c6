/*
 * Installs and removes the autostart entry through the controller, with temporary folders in place
 * of the real ones, and checks the messages and the entry file. The machine folder is tried first
 * and the user's folder serves when that fails. A place that fails leaves a message of severity 0,
 * and the closing message has 1, or 2 when no place could take the entry. Take empties the message
 * list, so each check sees just what came after the one before.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "controller_fixture.h"

namespace korvane {
namespace {

using test::ControllerTest;
using test::TMessages;

constexpr const char* kEntry = "Velk's Korvane Pro.desktop";

class ControllerAutostart : public ControllerTest {
 protected:
  // Must be the path that Make passes as MachineAutostartFolder.
  std::string MachineFolder() const { return folder.File("xdg-autostart"); }
  std::string UserFolder() const { return config.Path() + "/autostart"; }
  // The folder for every user cannot be made: a file is in its place.
  void LockMachineFolder() { WriteFile("xdg-autostart", ""); }
};

TEST_F(ControllerAutostart, InstalledForEveryUserStartingTheProgramWithStart) {
  TKVHighLevel& kv = Make();
  kv.InstallAutostart();
  EXPECT_EQ(Take(), (TMessages{{"Successfully installed autostart of Velk's Korvane Pro", 1}}));
  const std::string entry = ReadFile(MachineFolder() + "/" + kEntry);
  // The newline in the search text ties the match to the end of the line, so an extra argument
  // after /start would fail the test.
  EXPECT_NE(entry.find("Exec=" + ProgramFile() + " /start\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Name=Velk's Korvane Pro\n"), std::string::npos) << entry;
  EXPECT_FALSE(std::filesystem::exists(UserFolder()));

  kv.UninstallAutostart();
  EXPECT_EQ(Take(), (TMessages{{"Successfully uninstalled Velk's Korvane Pro globally", 1}}));
  EXPECT_FALSE(std::filesystem::exists(MachineFolder() + "/" + kEntry));
}

TEST_F(ControllerAutostart, ForThisUserWhenTheMachineFolderCannotBeUsed) {
  LockMachineFolder();
  TKVHighLevel& kv = Make();
  kv.InstallAutostart();
  EXPECT_EQ(
      Take(),
      (TMessages{{"Install: Could not open/create reg key: " + MachineFolder(), 0},
                 {"Successfully installed autostart of Velk's Korvane Pro for this user", 1}}));
  EXPECT_TRUE(std::filesystem::exists(UserFolder() + "/" + kEntry));

  kv.UninstallAutostart();
  EXPECT_EQ(Take(), (TMessages{{"Uninstall: Could not open/create reg key: " + MachineFolder(), 0},
                               {"Successfully uninstalled Velk's Korvane Pro for this user", 1}}));
  EXPECT_FALSE(std::filesystem::exists(UserFolder() + "/" + kEntry));
}

TEST_F(ControllerAutostart, UninstallingWhatIsInNeitherPlace) {
  TKVHighLevel& kv = Make();
  kv.UninstallAutostart();
  // Both places are tried and each reports on its own, which is why the same line comes twice.
  EXPECT_EQ(
      Take(),
      (TMessages{{"Uninstall: nothing to uninstall -- is not installed!", 0},
                 {"Uninstall: nothing to uninstall -- is not installed!", 0},
                 {"Could not uninstall Velk's Korvane Pro, since it was not installed.", 1}}));
}

TEST_F(ControllerAutostart, NeitherPlaceUsable) {
  LockMachineFolder();
  WriteFile("config-file", "");
  // A plain file as configuration folder: no autostart folder can be made beneath it, so the
  // second place fails too.
  test::TScopedVariable noConfig("XDG_CONFIG_HOME", folder.File("config-file").c_str());
  TKVHighLevel& kv = Make();
  kv.InstallAutostart();
  EXPECT_EQ(Take(), (TMessages{{"Install: Could not open/create reg key: " + MachineFolder(), 0},
                               {"Install: Could not open/create reg key: " +
                                    folder.File("config-file") + "/autostart",
                                0},
                               {"Unable to install autostart for Velk's Korvane Pro!", 2}}));
}

TEST_F(ControllerAutostart, FromTheCommandLine) {
  TKVHighLevel& kv = Make();
  SetProgramArguments({"--autostart"});
  kv.ProcessCommandLine();
  // The result of the install is reported before the line of the switch itself; /noautostart below
  // adds no such line.
  EXPECT_EQ(Take(), (TMessages{{"Successfully installed autostart of Velk's Korvane Pro", 1},
                               {"Installing autostart", 0}}));
  SetProgramArguments({"/noautostart"});
  kv.ProcessCommandLine();
  EXPECT_EQ(Take(), (TMessages{{"Successfully uninstalled Velk's Korvane Pro globally", 1}}));
}

}  // namespace
}  // namespace korvane
