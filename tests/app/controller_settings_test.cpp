#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/settings_store.h"
#include "controller_fixture.h"

namespace korvane {
namespace {

using test::ControllerTest;
using test::TMessages;
using TArgs = std::vector<std::string>;

// The main window's part of the settings, as the controller hands them over.
class ControllerSettings : public ControllerTest {
 protected:
  // The callbacks have to be attached before LoadSettings, because the tests learn only through
  // them which store reached the window.
  TKVHighLevel& MakeWithWindow() {
    TKVHighLevel& kv = Make();
    kv.OnLoadSettings = [this](const TSettingsStore& reader) {
      readers.push_back(reader.Location());
      // The default is true, so a store without this entry switches the icon back on. Finding
      // false after a load therefore proves that the value came from a store.
      shownTrayIcon = ReadBool(reader, "Current", "ShowTrayIcon", true);
    };
    kv.OnSaveSettings = [this](TSettingsStore& writer) {
      WriteBool(writer, "Current", "ShowTrayIcon", shownTrayIcon);
    };
    return kv;
  }

  // Leaves the choice of targets to what the load recorded, whereas SaveSettings(registry, file)
  // names them explicitly.
  void SaveAtExit() { controller->SaveSettingsWhereLoaded(); }

  // Store locations in the order the window was asked to read them, one entry per callback.
  std::vector<std::string> readers;
  bool shownTrayIcon = true;
};

TEST_F(ControllerSettings, FirstRunTakesDefaultsOnceAndExitWritesTheSettingsKey) {
  TKVHighLevel& kv = MakeWithWindow();
  // False means that no store held settings. The window is still called once with the empty key to
  // get its defaults, and loading alone must not create that key.
  EXPECT_FALSE(kv.LoadSettings(true, true));
  EXPECT_EQ(readers, std::vector<std::string>{std::string(kRegistryLocation)});
  EXPECT_EQ(kv.SettingsSources(), 0);
  EXPECT_EQ(kv.State(), TKVHighLevel::kSettingsLoaded);
  EXPECT_FALSE(RegistryKeyExists(WriteKeyPath()));

  // Differs from the default, so the next run can tell a saved value from a missing one.
  shownTrayIcon = false;
  SaveAtExit();
  EXPECT_TRUE(RegistryKeyExists(WriteKeyPath()));
  EXPECT_FALSE(std::filesystem::exists(kv.SettingsFile()));
  EXPECT_EQ(Take().back(),
            (std::pair<std::string, int>{"Settings saved successfully to <registry>.", 0}));

  // The next run finds them.
  controller.reset();
  readers.clear();
  // Without this reset the false left over from the first run would pass the check below even if
  // nothing was loaded.
  shownTrayIcon = true;
  TKVHighLevel& next = MakeWithWindow();
  EXPECT_TRUE(next.LoadSettings(true, true));
  EXPECT_EQ(readers, std::vector<std::string>{std::string(kRegistryLocation)});
  EXPECT_FALSE(shownTrayIcon);
  EXPECT_EQ(next.SettingsSources(), kSettingsFromRegistry);
  const TMessages loaded = Take();
  // Searches the log instead of comparing all of it, so other messages from the load do not matter
  // here.
  EXPECT_NE(
      std::ranges::find(
          loaded, std::pair<std::string, int>{"Settings loaded successfully from <registry>.", 0}),
      loaded.end());
}

TEST_F(ControllerSettings, SettingsFromTheCommandLineGoBackOnlyToTheirFile) {
  const std::string file =
      WriteFile("mine.kvps",
                "[Current]\nShowTrayIcon=0\n[MIDI.out]\nName0=Drums\nOptions0=F\n"
                "[MIDI.alias]\nName0=Lead\nDevice0=2:Synth\n");
  TKVHighLevel& kv = MakeWithWindow();
  SetProgramArguments({"/settings", file});
  kv.CreateEngine();
  // Processing only notes the file as pending; LoadSettings reads it and clears the pending name,
  // while SettingsFile() keeps the path for the save at exit.
  kv.ProcessCommandLine();
  EXPECT_TRUE(kv.LoadSettings(true, true));
  EXPECT_EQ(readers, std::vector<std::string>{file});
  EXPECT_FALSE(shownTrayIcon);
  EXPECT_EQ(kv.SettingsSources(), kSettingsFromFile);
  EXPECT_EQ(kv.SettingsFile(), file);
  EXPECT_TRUE(kv.CommandLine()->PendingSettingsFile.empty());
  // The wanted port opens at start, the alias is the file's.
  kv.Start();
  TMidiManager& ports = kv.Ports();
  EXPECT_TRUE(ports.GetEntry(ports.FindEntry("Drums", false), false)->GetPort().IsOpen());
  // The stored device "2:Synth" is split on loading: the prefix goes with kAliasMidiOut, and the
  // alias keeps the plain name "Synth".
  EXPECT_EQ(TMidiAliasManager::Instance().FindOrCreateAlias("Lead", kAliasMidiOut, false)->Device,
            "Synth");

  shownTrayIcon = true;
  SaveAtExit();
  // The key was not among the sources, so the save at exit must not create it.
  EXPECT_FALSE(RegistryKeyExists(WriteKeyPath()));
  const std::string saved = ReadFile(file);
  EXPECT_NE(saved.find("ShowTrayIcon=1"), std::string::npos) << saved;
  // The file is written with the engine's port list as well as the window's value, so the port
  // must survive the round trip.
  EXPECT_NE(saved.find("Name0=Drums"), std::string::npos) << saved;
}

// A port name with a line break (JACK allows one) becomes an alias like every other port.
TEST_F(ControllerSettings, AValueALineCannotHoldIsSavedEmptyAndEverythingElseIsKept) {
  const std::string file = WriteFile("mine.kvps", "[Current]\nShowTrayIcon=1\n");
  TKVHighLevel& kv = MakeWithWindow();
  TArgs args{"/settings", file};
  kv.ParseCommandLine(args);
  ASSERT_TRUE(kv.LoadSettings(true, true));
  TMidiAliasManager& aliases = TMidiAliasManager::Instance();
  aliases.AddAlias("Lead", "Synth", kAliasMidiOut);
  // Added between two ordinary aliases so that it gets index 1 and a later entry has to be read
  // past the emptied one.
  aliases.AddAlias("Two\nlines", "Two\nlines", kAliasMidiOut);
  aliases.AddAlias("Pads", "Drum pads", kAliasMidiIn);
  shownTrayIcon = false;
  Take();

  // Saving counts as successful although two values were lost. The three messages are one warning
  // each for Name1 and Device1, then the success line.
  EXPECT_TRUE(kv.SaveSettings(false, true));
  const TMessages result = Take();
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result[0], (std::pair<std::string, int>{
                           "An INI line cannot hold the value of \"Name1\" in section "
                           "\"MIDI.alias\"; it is saved empty.",
                           2}));
  EXPECT_EQ(result[1].first,
            "An INI line cannot hold the value of \"Device1\" in section \"MIDI.alias\"; it is "
            "saved empty.");
  EXPECT_EQ(result[2].first, "Settings saved successfully to " + file + ".");

  const std::string saved = ReadFile(file);
  EXPECT_NE(saved.find("ShowTrayIcon=0"), std::string::npos) << saved;
  // Both keys stay in place with nothing after the equals sign, which keeps the numbering of the
  // list without a gap.
  EXPECT_NE(saved.find("Name0=Lead\r\nDevice0=2:Synth\r\nName1=\r\nDevice1=\r\n"),
            std::string::npos)
      << saved;
  // The list goes on past the empty value.
  aliases.LoadAliases(*OpenFileStore(file));
  EXPECT_EQ(aliases.FindOrCreateAlias("Pads", kAliasMidiIn, false)->Device, "Drum pads");
  EXPECT_EQ(aliases.FindOrCreateAlias("Lead", kAliasMidiOut, false)->Device, "Synth");
}

// A run with a new settings file must not overwrite the settings key it never read.
TEST_F(ControllerSettings, ANewSettingsFileIsMadeAtExitAndTheKeyKeepsItsSettings) {
  // The load must come first, since SaveAtExit writes only to sources that a load has recorded.
  // This run leaves ShowTrayIcon off in the key.
  MakeWithWindow().LoadSettings(true, true);
  shownTrayIcon = false;
  SaveAtExit();
  controller.reset();
  // The test registry keeps a key as a file, so its whole content can be compared before and after
  // the second run.
  const std::string key = RegistryFileName(WriteKeyPath());
  const std::string keptInKey = ReadFile(key);

  const std::string file = folder.File("new.kvps");
  TKVHighLevel& kv = MakeWithWindow();
  TArgs args{"/settings", file};
  kv.ParseCommandLine(args);
  // The file does not exist yet, so nothing is loaded, but it is still recorded as the source.
  // That record is what makes the exit save create it.
  EXPECT_FALSE(kv.LoadSettings(true, true));
  EXPECT_EQ(kv.SettingsSources(), kSettingsFromFile);
  shownTrayIcon = true;
  SaveAtExit();
  EXPECT_EQ(ReadFile(key), keptInKey);
  EXPECT_NE(ReadFile(file).find("ShowTrayIcon=1"), std::string::npos);

  // The next run with it loads it.
  controller.reset();
  shownTrayIcon = false;
  TKVHighLevel& next = MakeWithWindow();
  TArgs again{"/settings", file};
  next.ParseCommandLine(again);
  EXPECT_TRUE(next.LoadSettings(true, true));
  EXPECT_TRUE(shownTrayIcon);
}

TEST_F(ControllerSettings, AFileWithoutCurrentIsRefused) {
  const std::string file = WriteFile("other.kvps", "[Something]\nKey=1\n");
  TKVHighLevel& kv = MakeWithWindow();
  TArgs args{"/settings", file};
  kv.CreateEngine();
  kv.ParseCommandLine(args);
  Take();
  EXPECT_FALSE(kv.LoadSettings(true, true));
  // Exactly one message, at level 2, the level the other tests see for problems; successful loads
  // and saves use 0.
  EXPECT_EQ(Take(), (TMessages{{"This is not a file with Velk's Korvane Pro settings !", 2}}));
  // Unlike a missing file, which counts as kSettingsFromFile, a refused one gets its own state,
  // and this keeps the exit save away from it.
  EXPECT_EQ(kv.SettingsSources(), kSettingsFileUnread);
  // The window took its defaults from the file first.
  EXPECT_EQ(readers, std::vector<std::string>{file});

  // Nothing is saved: the key was not read, and the file is not ours to overwrite.
  const std::string key = RegistryFileName(WriteKeyPath());
  SaveAtExit();
  EXPECT_FALSE(std::filesystem::exists(key));
  EXPECT_EQ(ReadFile(file), "[Something]\nKey=1\n");
}

// The settings file beside the program is read after the settings key and saved back there.
TEST_F(ControllerSettings, TheProgramsOwnSettingsFile) {
  WriteFile("korvane.kvps", "[Current]\nShowTrayIcon=0\n");
  TKVHighLevel& kv = MakeWithWindow();
  EXPECT_EQ(kv.SettingsFile(), ProgramFile() + ".kvps");
  EXPECT_TRUE(kv.LoadSettings(true, true));
  // Defaults from the empty settings key, then the file.
  EXPECT_EQ(readers, (std::vector<std::string>{std::string(kRegistryLocation), kv.SettingsFile()}));
  // The empty key was read but does not count as a source. The file's 0 wins because its callback
  // runs second.
  EXPECT_EQ(kv.SettingsSources(), kSettingsFromFile);
  EXPECT_FALSE(shownTrayIcon);
}

TEST_F(ControllerSettings, ASettingsFileThatCannotBeWrittenIsReportedAndTheKeyStillSaved) {
  TKVHighLevel& kv = MakeWithWindow();
  TArgs args{"/settings", folder.File("no-such-folder/s.kvps")};
  kv.ParseCommandLine(args);
  kv.LoadSettings(true, true);
  Take();
  // One failed target makes the result false, but the registry is written first and its success is
  // still reported.
  EXPECT_FALSE(kv.SaveSettings(true, true));
  const TMessages result = Take();
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0],
            (std::pair<std::string, int>{"Settings saved successfully to <registry>.", 0}));
  EXPECT_EQ(result[1].second, 2);
  EXPECT_TRUE(RegistryKeyExists(WriteKeyPath()));
}

}  // namespace
}  // namespace korvane
