/*
 * Loads project texts and files through TPresetHandler, saves them again and compares the result
 * with the expected text. Most tests stay in memory: LoadText parses a string and SaveText returns
 * what a save would write. Notifications and engine calls are recorded together with the state of
 * the project lock, and problems are collected through onError. The MIDI router is shared by the
 * whole process, so routes read by one load are still there at the next unless that load removes
 * them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "actions/action_registration.h"
#include "engine/ini_file.h"
#include "engine/preset_handler.h"
#include "engine/trans_list.h"
#include "engine/translate_params.h"
#include "midi/midi_alias.h"
#include "midi/midi_router.h"
#include "model_test_support.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace korvane {
namespace {

using Strings = std::vector<std::string>;

// INI lines joined with CR LF, as project files are written.
std::string Lines(const Strings& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

// Cuts one section out of a saved text, so that a test need not spell out the rest. A section that
// does not exist gives a text no real section produces, and the comparison then shows what is
// wrong.
std::string SectionText(const std::string& fileText, const std::string& section) {
  const TIniFile ini = TIniFile::FromText(fileText);
  const TIniSection* found = ini.FindSection(section);
  if (found == nullptr) return "(missing)";
  TIniFile single;
  TIniSection& copy = single.AddSection(found->Name());
  for (size_t i = 0; i < found->Count(); ++i)
    copy.Write(found->Key(i), found->Value(i));
  return single.ToText();
}

class ProjectFile : public ::testing::Test {
 protected:
  // Callbacks() runs while the fixture is still being built. The members its functions use are
  // declared before project, so they are ready by then.
  ProjectFile() : project(context, Callbacks()) {}

  // Records notifications and engine calls, and whether the project lock was held then.
  TPresetHandler::TEngineCallbacks Callbacks() {
    TPresetHandler::TEngineCallbacks callbacks;
    // A counter stands in for the lock: above 0 means held, and it must be back at 0 after a load.
    callbacks.LockProject = [this] { ++lockDepth; };
    callbacks.UnlockProject = [this] { --lockDepth; };
    callbacks.OnPresetActivation = [this](TTransList& preset, int index) {
      Record(preset.Name + (preset.Active ? "+" : "-") + std::to_string(index));
    };
    callbacks.OnProjectStarted = [this] { Record("started"); };
    return callbacks;
  }

  void Record(const std::string& event) {
    // The mark makes an event raised under the lock differ from the expected text, so the plain
    // comparisons also check the lock.
    events.push_back(event + (lockDepth > 0 ? " (locked)" : ""));
  }

  void SetUp() override {
    RegisterAllActions();
    test::RegisterModelTestActions();
    project.OnProjectChanged = [this](TPresetHandler&) { Record("project"); };
    project.OnPresetListChanged = [this](TPresetHandler&) { Record("list"); };
  }

  bool LoadText(const std::string& text, bool merge = false) {
    // The third argument asks for the project to be started after loading, which most tests leave
    // out.
    return project.Load(TIniFile::FromText(text), "loaded.kvpj", false, merge, onError);
  }

  std::string SaveText() {
    TIniFile ini;
    project.Save(ini, onError);
    return ini.ToText();
  }

  Strings PresetNames() const {
    Strings names;
    for (int i = 0; i < project.Count(); ++i)
      names.push_back(project.Get(i)->Name);
    return names;
  }

  TGlobalTranslateParams context;
  int lockDepth = 0;
  Strings events;
  Strings errors;
  TErrorCallback onError = [this](const std::string& message) { errors.push_back(message); };
  TPresetHandler project;
};

// Written exactly as a save writes it, with its key order, default values and empty port lists, so
// that loading and saving must give back the same text.
const Strings kExample = {
    "[Project]",
    "Version=2",
    "Author=",
    "AuthorContact=",
    "Comments=first line\\r\\nsecond line",
    "DefaultInPorts=MIDA0000",
    "DefaultOutPorts=MIDA0000",
    "[Preset.0]",
    "Name=Main",
    "Active=1",
    "PresetSwitchIgnore=0",
    "Name0=Volume",
    "Incoming0=MID1B007pp",
    "Outgoing0=MID1B107pp",
    "Options0=Actv01Stop00OutO00",
};

TEST_F(ProjectFile, ReadsAndWritesTheExampleProject) {
  ASSERT_TRUE(LoadText(Lines(kExample)));
  EXPECT_EQ(errors, Strings{});
  // The file holds the line break as the four characters \r\n; loading turns them into a real CR
  // and LF.
  EXPECT_EQ(project.Comments, "first line\r\nsecond line");
  EXPECT_EQ(project.FileName, "loaded.kvpj");
  ASSERT_EQ(project.Count(), 1);
  const TTransList& preset = *project.Get(0);
  EXPECT_EQ(preset.Name, "Main");
  EXPECT_TRUE(preset.Active);
  ASSERT_EQ(preset.Count(), 1);
  EXPECT_EQ(preset.Get(0)->Name, "Volume");
  EXPECT_EQ(preset.Get(0)->GetOutgoingText(), "MID1B107pp");
  EXPECT_EQ(SaveText(), Lines(kExample));
}

TEST_F(ProjectFile, LoadingHoldsBackNotificationsUntilTheLockIsReleased) {
  // A notification for a single preset during the load would fail the test at once.
  project.OnPresetChanged = [](TPresetHandler&, TTransList*) { ADD_FAILURE() << "not held"; };
  ASSERT_TRUE(LoadText(Lines(kExample)));
  // Neither event carries the "(locked)" mark, so both came after the lock was released.
  EXPECT_EQ(events, (Strings{"project", "list"}));
  EXPECT_FALSE(project.Loading);
  EXPECT_EQ(project.UpdateCount(), 0);
  EXPECT_EQ(lockDepth, 0);

  events.clear();
  // Loaded again, this time with a start: the engine hears of the project first and then of its
  // active preset.
  ASSERT_TRUE(project.Load(TIniFile::FromText(Lines(kExample)), "x.kvpj", true, false, onError));
  EXPECT_EQ(events, (Strings{"project", "list", "started", "Main+0"}))
      << "the old preset's deactivation raised no event";
}

// Unrecognised actions count as none for IsEmpty, but their texts are kept all the same; a
// keystroke action without keys writes no text and is not kept.
TEST_F(ProjectFile, EmptyEntriesAreNotWrittenButUnreadableActionsAre) {
  TTransList& preset = project.NewPreset();
  preset.Name = "P";
  const char* texts[][2] = {{"", ""}, {"MID190pp7F", ""}, {"QRST", ""}, {"", "Key "}};
  for (const auto& [incoming, outgoing] : texts) {
    TEntryRef entry = TEntryRef::Make(incoming, nullptr, "", outgoing);
    entry->Name = std::string("entry ") + incoming;
    preset.Add(entry);
  }
  // The unknown action counts as empty and is still written, while the keystroke action below does
  // not count as empty and is left out. IsEmpty alone therefore does not decide what is saved.
  ASSERT_TRUE(preset.Get(2)->IsEmpty());
  ASSERT_FALSE(preset.Get(3)->IsEmpty());
  TIniFile ini;
  // Two of the four entries are written and numbered without gaps, so the entry at index 2 becomes
  // number 1 in the file.
  EXPECT_EQ(preset.Save(ini, "Preset.0"), 2);
  EXPECT_EQ(SectionText(SaveText(), "Preset.0"), Lines({
                                                     "[Preset.0]",
                                                     "Name=P",
                                                     "Active=0",
                                                     "PresetSwitchIgnore=0",
                                                     "Name0=entry MID190pp7F",
                                                     "Incoming0=MID190pp7F",
                                                     "Outgoing0=",
                                                     "Options0=Actv01Stop00OutO00",
                                                     "Name1=entry QRST",
                                                     "Incoming1=QRST",
                                                     "Outgoing1=",
                                                     "Options1=Actv01Stop00OutO00",
                                                 }));
}

TEST_F(ProjectFile, NewerVersionsAreRefused) {
  project.AddPreset("Existing");
  const std::string newer = Lines({"[Project]", "Version=3", "[Preset.0]", "Name=New"});
  // The version is checked before a merge changes anything.
  EXPECT_FALSE(LoadText(newer, true));
  EXPECT_EQ(PresetNames(), Strings{"Existing"}) << "a merge keeps the open project";

  EXPECT_FALSE(LoadText(newer));
  EXPECT_EQ(project.Count(), 0) << "a load has cleared the project first";
  // One message for the refused merge and one for the refused load.
  EXPECT_EQ(errors,
            Strings(2,
                    "This project file is incompatible with this version of Velk's Korvane. "
                    "\r\nPlease update to be able to use this project file."));
}

TEST_F(ProjectFile, AMissingPresetSectionReadsAsAnEmptyPreset) {
  // Two preset sections mean that the numbers 0 and 1 are read. Section 1 is missing and gives an
  // unnamed empty preset, and section 2 is not reached, so "C" does not appear.
  ASSERT_TRUE(LoadText(
      Lines({"[Project]", "Version=2", "[Preset.0]", "Name=A", "Name0=e", "Incoming0=MID190pp7F",
             "[Preset.2]", "Name=C", "Name0=e", "Incoming0=MID190pp7F"})));
  EXPECT_EQ(PresetNames(), (Strings{"A", ""}));
  EXPECT_EQ(project.Get(1)->Count(), 0);
  EXPECT_EQ(project.Get(1)->DisplayName(), "(unnamed)");
}

TEST_F(ProjectFile, LegacyPresetFilesNameSortAndActivateTheirPresets) {
  // Without a [Project] section, each section is a preset named after its heading, and the Name
  // key inside it is ignored. The routes section is recognised in any case and does not become a
  // preset.
  ASSERT_TRUE(LoadText(Lines({"[Live]", "Name=Renamed?", "Active=0", "Name0=e",
                              "Incoming0=MID190pp7F", "[(always active)]", "Active=0",
                              "[midi.ROUTES]", "In0=Legacy In", "Out0=Legacy Out"})));
  EXPECT_EQ(PresetNames(), (Strings{"(always active)", "Live"}));
  EXPECT_TRUE(project.Get(0)->PresetSwitchIgnore);
  // Active although its section says Active=0, because the heading marks it as always active;
  // "Live" with the same value stays inactive.
  EXPECT_TRUE(project.Get(0)->Active);
  EXPECT_FALSE(project.Get(1)->PresetSwitchIgnore);
  EXPECT_FALSE(project.Get(1)->Active);
  EXPECT_EQ(project.Get(1)->Count(), 1);
  TMidiRouter& router = TMidiRouter::Instance();
  ASSERT_GT(router.RouteCount(), 0);
  // Routes are appended, so the last one is the one this file brought in.
  const TMidiRoute* route = router.Route(router.RouteCount() - 1);
  ASSERT_TRUE(route->IsValidRoute());
  EXPECT_EQ(route->InAlias->Name, "Legacy In");

  project.AddPreset("Open");
  // "Zed" stays ahead of "Alpha", in file order, where a plain load would have sorted them.
  ASSERT_TRUE(LoadText(Lines({"[Zed]", "[Alpha]"}), true));
  EXPECT_EQ(PresetNames(), (Strings{"(always active)", "Live", "Open", "Zed", "Alpha"}))
      << "a merge neither sorts nor activates";
  EXPECT_FALSE(project.Get(3)->Active);
}

TEST_F(ProjectFile, OlderVersionsTakeAlwaysActiveFromTheName) {
  const struct {
    const char* version;
    const char* name;
    bool ignore;
  } cases[] = {
      {"1", "(always active)", true},  {"1", "[ALWAYS ACTIVE]", true},
      {"0", "(Always Active)", true},  {"1", "always active", false},
      {"2", "(always active)", false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(LoadText(Lines({"[Project]", std::string("Version=") + c.version, "[Preset.0]",
                                std::string("Name=") + c.name})));
    EXPECT_EQ(project.Get(0)->PresetSwitchIgnore, c.ignore) << c.version << " " << c.name;
  }
}

TEST_F(ProjectFile, VersionZeroStopAndThruKeysOverrideTheOptions) {
  const struct {
    const char* version;
    const char* legacyKeys;
    const char* options;
    bool stop;
    bool thru;
  } cases[] = {
      {"0", "", "Actv01Stop01OutO01", true, true},
      {"0", "Stop0=0", "Actv01Stop01OutO00", false, false},
      {"0", "Stop0=1", "Actv01Stop00OutO00", true, false},
      {"0", "OutputOriginal0=Yes", "Actv01Stop00OutO00", false, true},
      {"0", "OutputOriginal0=", "Actv01Stop00OutO01", false, false},
      {"1", "Stop0=1", "Actv01Stop00OutO00", false, false},
      {"2", "OutputOriginal0=1", "Actv01Stop00OutO00", false, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(LoadText(
        Lines({"[Project]", std::string("Version=") + c.version, "[Preset.0]", "Name=P", "Name0=e",
               "Incoming0=MID190pp7F", std::string("Options0=") + c.options, c.legacyKeys})));
    const TTransMsg& entry = *project.Get(0)->Get(0);
    EXPECT_EQ(entry.Stop, c.stop) << c.version << " " << c.legacyKeys;
    EXPECT_EQ(entry.OutputOriginal, c.thru) << c.version << " " << c.legacyKeys;
    // The old keys are not written back; their effect is saved within the options.
    const std::string saved = SaveText();
    EXPECT_EQ(saved.find("Stop0="), std::string::npos);
    EXPECT_EQ(saved.find("OutputOriginal0="), std::string::npos);
  }
}

TEST_F(ProjectFile, BooleanValuesLookAtTheFirstCharacter) {
  // Just the first character counts, so "10" is true like "1".
  for (const char* yes : {"1", "T", "Y", "t", "y", "true", "Yes", "10"}) {
    ASSERT_TRUE(LoadText(
        Lines({"[Project]", "Version=2", "[Preset.0]", "Name=P", std::string("Active=") + yes})));
    EXPECT_TRUE(project.Get(0)->Active) << yes;
  }
  // " 1" is false because its first character is a blank, and "2" because 1 is the one digit that
  // means true.
  for (const char* no : {"0", "", "F", "n", "2", " 1", "-1"}) {
    ASSERT_TRUE(LoadText(
        Lines({"[Project]", "Version=2", "[Preset.0]", "Name=P", std::string("Active=") + no})));
    EXPECT_FALSE(project.Get(0)->Active) << no;
  }
}

TEST_F(ProjectFile, VersionsThatAreNoNumberReadAsLegacyFiles) {
  // Signs, a trailing blank or an empty value make the version unreadable, although "2" itself is
  // valid. The file is then taken as a legacy one, where even [Project] becomes a preset; sorted,
  // "Preset.0" comes before "Project".
  for (const char* version : {"abc", "2 ", "", "-4", "+2"}) {
    ASSERT_TRUE(LoadText(Lines({"[Project]", std::string("Version=") + version, "[Preset.0]"})));
    EXPECT_EQ(PresetNames(), (Strings{"Preset.0", "Project"})) << version;
  }
}

TEST_F(ProjectFile, CommentsAreEscapedOnOneLine) {
  project.SetComments("back\\slash\ttab\r\nnext line\bend");
  const std::string saved = SaveText();
  // A backspace is written as \a and read back as a backspace. Reading and writing have to keep to
  // this same pairing, or saved comments would change.
  EXPECT_NE(saved.find("Comments=back\\\\slash\\ttab\\r\\nnext line\\aend\r\n"), std::string::npos);
  ASSERT_TRUE(LoadText(saved));
  EXPECT_EQ(project.Comments, "back\\slash\ttab\r\nnext line\bend");
}

TEST_F(ProjectFile, MergingKeepsPropertiesAndAppendsPresets) {
  ASSERT_TRUE(
      LoadText(Lines({"[Project]", "Version=2", "Author=Me", "AuthorContact=me@home",
                      "Comments=mine", "DefaultInPorts=MIDA00010007Merge A", "[Preset.0]",
                      "Name=Mine", "[MIDI.routes]", "In0=Merge In A", "Out0=Merge Out A"})));
  // The second file differs in author, comments, ports and routes, so each check below shows which
  // side won.
  ASSERT_TRUE(LoadText(Lines({"[Project]", "Version=2", "Author=Other", "Comments=theirs",
                              "DefaultInPorts=MIDA00010007Merge B", "[Preset.0]", "Name=Theirs",
                              "Active=1", "[MIDI.routes]", "In0=Merge In B", "Out0=Merge Out B"}),
                       true));
  EXPECT_EQ(project.Author, "Me");
  EXPECT_EQ(project.AuthorContact, "me@home");
  EXPECT_EQ(project.Comments, "mine");
  EXPECT_EQ(project.FileName, "loaded.kvpj");
  EXPECT_EQ(project.DefaultInPorts.AliasNamesText(), "Merge A");
  // Presets of the merged file go behind those already open.
  EXPECT_EQ(PresetNames(), (Strings{"Mine", "Theirs"}));
  // The route at number 0 is the merged file's, so the first project's route is gone and not
  // merely followed by another.
  EXPECT_NE(SaveText().find("[MIDI.routes]\r\nIn0=Merge In B\r\nOut0=Merge Out B\r\n"),
            std::string::npos)
      << "the file's routes replace the project's";
}

TEST_F(ProjectFile, ALoadWithoutRoutesLeavesNoneOfThePreviousProject) {
  ASSERT_TRUE(
      LoadText(Lines({"[Project]", "Version=2", "[MIDI.routes]", "In0=Old In", "Out0=Old Out"})));
  // Makes sure there is a route to lose; otherwise the last check would pass without proving
  // anything.
  ASSERT_NE(SaveText().find("[MIDI.routes]"), std::string::npos);
  ASSERT_TRUE(LoadText(Lines({"[Project]", "Version=2"})));
  EXPECT_EQ(SaveText().find("[MIDI.routes]"), std::string::npos);
}

TEST_F(ProjectFile, PortListsOfProjectAndPresets) {
  // A port list is MIDA, a four-digit count, and then each name behind its four-digit length:
  // 0002, 0006 and "Ports2", 0006 and "Ports3".
  ASSERT_TRUE(LoadText(Lines({"[Project]", "Version=2", "DefaultInPorts=MIDA00010006Ports1",
                              "DefaultOutPorts=MIDA00020006Ports20006Ports3", "[Preset.0]",
                              "Name=P", "DefaultOutPorts=MIDA00010006Ports4"})));
  EXPECT_EQ(project.DefaultOutPorts.AliasNamesText(), "Ports2, Ports3");
  const TTransList& preset = *project.Get(0);
  EXPECT_TRUE(preset.DefaultInPorts.Empty());
  EXPECT_EQ(preset.DefaultOutPorts.AliasNamesText(), "Ports4");
  // The kind of port does not stand in the text; it follows from the key that was read.
  EXPECT_EQ(preset.DefaultOutPorts.Get(0)->AliasType, kAliasMidiOut);
  const std::string saved = SaveText();
  // The empty input list of a preset is left out, whereas the project writes its empty lists as
  // MIDA0000.
  EXPECT_EQ(SectionText(saved, "Preset.0"),
            Lines({"[Preset.0]", "Name=P", "Active=0", "PresetSwitchIgnore=0",
                   "DefaultOutPorts=MIDA00010006Ports4"}));
  EXPECT_NE(saved.find("DefaultOutPorts=MIDA00020006Ports20006Ports3\r\n"), std::string::npos);
}

TEST_F(ProjectFile, EntryProblemsNameThePresetAndTheEntryAndKeepTheText) {
  // The first entry has an unknown incoming tag, a MIDI message that is too short and an unknown
  // tail in its options. The second has an action that throws while it is read and a damaged rule
  // in its options.
  const std::string text = Lines({
      "[Project]",
      "Version=2",
      "[Preset.0]",
      "Name=",
      "Active=0",
      "PresetSwitchIgnore=0",
      "Name0=unknown",
      "Incoming0=Zzz9abc",
      "Outgoing0=MID1904",
      "Options0=Actv01Stop00OutO00XyzQrest",
      "Name1=failing",
      "Incoming1=Fail",
      "Outgoing1=None",
      "Options1=Actv00Stop00OutO00StMa0000garbage",
  });
  ASSERT_TRUE(LoadText(text)) << "entry problems do not end the load";
  const std::string prefix = "Error while loading preset \"(unnamed)\", Translator \"";
  // Each problem gets its own message with preset and entry named, in the order in which the parts
  // are read: incoming, outgoing, options. The reason an action gives comes before the general
  // message for that action.
  EXPECT_EQ(errors, (Strings{
                        prefix + "unknown\":\r\n    invalid MIDI message",
                        prefix + "unknown\":\r\n    Incoming Action corrupt or not supported: Zzz9",
                        prefix + "unknown\":\r\n    Outgoing Action corrupt or not supported: MID1",
                        prefix + "unknown\":\r\n    corrupt options: XyzQrest",
                        prefix + "failing\":\r\n    broken test action",
                        prefix + "failing\":\r\n    Incoming Action corrupt or not supported: Fail",
                        prefix + "failing\":\r\n    corrupt options: corrupt rule",
                    }));
  ASSERT_EQ(project.Get(0)->Count(), 2);
  // The readable start of the options still applies, although their tail is damaged.
  EXPECT_FALSE(project.Get(0)->Get(1)->Active);
  // Texts that could not be understood are written back unchanged, so saving does not lose them.
  EXPECT_EQ(SectionText(SaveText(), "Preset.0"), SectionText(text, "Preset.0"));
}

TEST_F(ProjectFile, ADamagedPresetPortListEndsTheLoad) {
  // Unlike a bad entry, a bad port list stops reading. "Good" was complete by then and stays,
  // while "Bad" and "Later" are not added.
  EXPECT_FALSE(LoadText(Lines({"[Project]", "Version=2", "[Preset.0]", "Name=Good", "[Preset.1]",
                               "Name=Bad", "DefaultInPorts=MIDAzz", "[Preset.2]", "Name=Later"})));
  EXPECT_EQ(errors, Strings{"Wrong string format"});
  EXPECT_EQ(PresetNames(), Strings{"Good"});
}

TEST_F(ProjectFile, ValuesThatCannotBeWrittenAreReported) {
  TTransList& preset = project.NewPreset();
  preset.Name = "Broken";
  TEntryRef entry = TEntryRef::Make("MID190pp7F", nullptr, "", "");
  // A value takes one line in the file, so a line break inside it cannot be written.
  entry->Name = "two\nlines";
  preset.Add(entry);
  project.NewPreset().Name = "Fine";
  const std::string saved = SaveText();
  EXPECT_EQ(errors, Strings{"Error while saving preset \"Broken\": it could not be written "
                            "completely."});
  // The problem in the first preset does not keep the next one from being saved.
  EXPECT_NE(saved.find("[Preset.1]\r\nName=Fine\r\n"), std::string::npos);

  test::TTempDir dir;
  const std::string file = dir.File("p.kvpj");
  // Saving goes through despite the broken preset, and without a callback its message is simply
  // not delivered.
  project.SaveToFile(file, nullptr);
  project.SetAuthor("two\nlines");
  // A project property that cannot be written is more serious than a preset: the save throws,
  // creates no file and leaves the project tied to the file saved before.
  EXPECT_THROW(project.SaveToFile(dir.File("other.kvpj"), nullptr), EFileError);
  EXPECT_EQ(project.FileName, file);
  EXPECT_FALSE(std::filesystem::exists(dir.File("other.kvpj")));
}

TEST_F(ProjectFile, FilesOnDisk) {
  test::TTempDir dir;
  const std::string missing = dir.File("missing.kvpj");
  project.AddPreset("Kept");
  // Caught by hand and not with EXPECT_THROW, because the wording shown to the user is checked
  // too.
  try {
    project.LoadFromFile(missing, false, false, onError);
    ADD_FAILURE() << "a missing file loaded";
  } catch (const EFileError& error) {
    EXPECT_EQ(std::string(error.what()), "Error: Cannot load file: " + missing);
  }
  EXPECT_THROW(project.LoadFromFile(dir.Path().string(), false, false, onError), EFileError);
  // A file that cannot be read fails before the project is cleared, in contrast to one whose
  // version is too new.
  EXPECT_EQ(PresetNames(), Strings{"Kept"});

  const std::string file = dir.File("saved.kvpj");
  project.SaveToFile(file, onError);
  EXPECT_EQ(project.FileName, file);
  // The folder does not exist; the project keeps the name of its last successful save.
  EXPECT_THROW(project.SaveToFile(dir.File("no/such/folder.kvpj"), onError), EFileError);
  EXPECT_EQ(project.FileName, file);

  ASSERT_TRUE(project.LoadFromFile(file, false, false, onError));
  EXPECT_EQ(PresetNames(), Strings{"Kept"});
  EXPECT_EQ(project.FileName, file);
  EXPECT_EQ(errors, Strings{});
}

// Every sample project loads; saved, it gives the file itself, or for older formats the file
// beside it named *.saved.kvpj.
TEST_F(ProjectFile, SampleProjectsSaveAsExpected) {
  int samples = 0;
  for (const auto& item : std::filesystem::directory_iterator(KORVANE_TEST_PROJECTS_DIR)) {
    const std::filesystem::path& file = item.path();
    if (file.extension() != ".kvpj") continue;
    SCOPED_TRACE(file.filename().string());
    ++samples;
    std::filesystem::path expected = file;
    // A sample a.kvpj is compared with a.saved.kvpj if that exists and with itself otherwise. A
    // *.saved.kvpj file is loaded as a sample as well and has to save as itself.
    if (!file.stem().string().ends_with(".saved")) {
      std::filesystem::path saved = file;
      saved.replace_extension(".saved.kvpj");
      if (std::filesystem::exists(saved)) expected = saved;
    }
    errors.clear();
    // The same project is used for all samples, so a load that left presets, properties or routes
    // of the previous one behind would show in the saved text.
    ASSERT_TRUE(project.LoadFromFile(file.string(), false, false, onError));
    EXPECT_EQ(SaveText(), test::ReadFileText(expected));
  }
  // Guards against a wrong or nearly empty folder, where the loop would pass after checking little
  // or nothing.
  EXPECT_GE(samples, 6);
}

}  // namespace
}  // namespace korvane
