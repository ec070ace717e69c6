/*
 * Covers the settings stores: typed reading and writing of values, the registry store, which keeps
 * a key as an INI file below the configuration folder, and the store on a file the user names.
 * Writes change the open store at once but reach the disk only with Flush, so the tests flush and
 * then open a second store, or read the file's text, to see what was saved. The registry tests
 * share a fixture with a temporary configuration folder, and some prepare key files by hand.
 * Failures to open for writing, to write or to flush are expected as ESettingsError.
 */
#include "app/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/program_identity.h"
#include "app/temp_config_home.h"
#include "engine/ini_file.h"
#include "support/file_text.h"

namespace korvane {
namespace {

using test::ReadFileText;

// Key files lie several folders deep, so the parent folders are created before the text is
// written.
void WriteText(const std::string& fileName, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(fileName).parent_path());
  test::WriteFileText(fileName, text);
}

TEST(SettingsValues, StoredTextsReadAsIntegersAndBooleans) {
  struct TCase {
    const char* Stored;
    int Integer;   // read with the default 7
    bool Boolean;  // read with the default false
  };
  // The whole text has to be a number in the range of int: "12abc", " 1" and 99999999999 all give
  // the default 7. As booleans such texts give the default false, while a number other than 0,
  // even -3, is true.
  const TCase cases[] = {
      {"2", 2, true},      {"0", 0, false}, {"-3", -3, true},          {"abc", 7, false},
      {"12abc", 7, false}, {"", 7, false},  {"99999999999", 7, false}, {" 1", 7, false},
  };
  for (const TCase& c : cases) {
    TIniFile ini;
    ini.WriteString("Current", "Value", c.Stored);
    EXPECT_EQ(ReadInteger(ini, "Current", "Value", 7), c.Integer) << c.Stored;
    EXPECT_EQ(ReadBool(ini, "Current", "Value", false), c.Boolean) << c.Stored;
  }
  TIniFile empty;
  EXPECT_EQ(ReadInteger(empty, "Current", "Missing", 7), 7);
  EXPECT_TRUE(ReadBool(empty, "Current", "Missing", true));
  EXPECT_EQ(ReadString(empty, "Current", "Missing", "x"), "x");
}

TEST(SettingsValues, BooleansAndIntegersAreWrittenAsDecimalText) {
  TIniFile ini;
  WriteBool(ini, "Current", "On", true);
  WriteBool(ini, "Current", "Off", false);
  WriteInteger(ini, "Current", "Number", -42);
  EXPECT_EQ(ini.ToText(), "[Current]\r\nOn=1\r\nOff=0\r\nNumber=-42\r\n");
}

class RegistryStore : public ::testing::Test {
 protected:
  // The key path under the older maker's name, which ChooseReadKeyPath falls back to.
  std::string OlderKeyPath() const {
    return std::string("Velkrs/") + kProgramTitle + "/" + ProgramBaseName();
  }

  test::TTempConfigHome home_;
};

TEST_F(RegistryStore, KeyLiesInTheConfigurationFolderAndRoundTrips) {
  const std::string path = WriteKeyPath();
  EXPECT_EQ(path, "Velk Software/Velk's Korvane Pro/" + ProgramBaseName());
  const std::string file = home_.Path() + "/" + path + ".ini";
  EXPECT_EQ(RegistryFileName(path), file);
  EXPECT_FALSE(RegistryKeyExists(path));

  auto store = OpenRegistryStore(path, true);
  EXPECT_EQ(store->Location(), kRegistryLocation);
  EXPECT_FALSE(store->SectionExists("Current"));
  WriteInteger(*store, "Current", "MainTop", 12);
  store->WriteString("MIDI.in", "Port0", "Keys");
  store->WriteString("MRUList", "File0", "/a.kvpj");
  EXPECT_EQ(ReadInteger(*store, "Current", "MainTop", 0), 12);
  EXPECT_FALSE(RegistryKeyExists(path));  // nothing reaches the file before Flush
  store->Flush();
  EXPECT_TRUE(RegistryKeyExists(path));

  auto reader = OpenRegistryStore(path, false);
  // Sections and keys are found whatever their case, while Sections() returns the names as they
  // were first written and in that order.
  EXPECT_TRUE(reader->SectionExists("current"));
  EXPECT_EQ(reader->Sections(), (std::vector<std::string>{"Current", "MIDI.in", "MRUList"}));
  EXPECT_EQ(ReadInteger(*reader, "Current", "MainTop", 0), 12);
  EXPECT_EQ(ReadString(*reader, "midi.IN", "port0", ""), "Keys");
}

TEST_F(RegistryStore, MissingKeyReadsAsEmptyAndAStoreForReadingNeverWrites) {
  const std::string path = WriteKeyPath();
  auto reader = OpenRegistryStore(path, false);
  EXPECT_TRUE(reader->Sections().empty());
  EXPECT_THROW(reader->WriteString("Current", "A", "1"), ESettingsError);
  EXPECT_THROW(reader->EraseSection("Current"), ESettingsError);
  // Flush on a store for reading does not raise; it leaves neither a file nor the maker's folder
  // behind.
  reader->Flush();
  EXPECT_FALSE(RegistryKeyExists(path));
  EXPECT_FALSE(std::filesystem::exists(home_.Path() + "/Velk Software"));
}

TEST_F(RegistryStore, StoresOpenTogetherKeepEachOthersValues) {
  const std::string path = WriteKeyPath();
  auto settings = OpenRegistryStore(path, true);
  // Both stores are opened before either has written, so neither has seen the other's values in
  // the file.
  auto window = OpenRegistryStore(path, true);
  settings->WriteString("Current", "ShowSplashScreen", "1");
  settings->WriteString("LogWindow", "Top", "5");
  window->WriteString("LogWindow", "Top", "40");
  window->Flush();
  // The file holds the window's 40 by now. The deletion has to be carried to the file as a change
  // of its own: merging in only the values this store still holds would leave the 40 there.
  settings->DeleteKey("LogWindow", "Top");
  settings->Flush();

  auto reader = OpenRegistryStore(path, false);
  EXPECT_EQ(ReadString(*reader, "Current", "ShowSplashScreen", ""), "1");
  // The later Flush deleted the key after the window wrote it.
  EXPECT_FALSE(reader->ValueExists("LogWindow", "Top"));
}

TEST_F(RegistryStore, AValueALineCannotHoldIsWrittenEmptyAndReported) {
  auto store = OpenRegistryStore("Maker/Product/Instance", true);
  store->WriteString("MIDI.alias", "Name0", "Lead");
  // A line break would split the value over two INI lines, so it is refused. Name0 and Name2
  // around it are kept.
  store->WriteString("MIDI.alias", "Name1", "two\nlines");
  store->WriteString("MIDI.alias", "Name2", "Pads");
  EXPECT_EQ(store->RefusedValues().size(), 1u);
  store->Flush();
  auto read = OpenRegistryStore("Maker/Product/Instance", false);
  EXPECT_EQ(read->ReadString("MIDI.alias", "Name1"), "");
  EXPECT_EQ(read->ReadString("MIDI.alias", "Name2"), "Pads");
  // The refusals belong to the store that was given the value; a store that reads the empty value
  // back has none.
  EXPECT_TRUE(read->RefusedValues().empty());
}

TEST_F(RegistryStore, ErasedSectionLosesEveryValue) {
  const std::string path = WriteKeyPath();
  WriteText(RegistryFileName(path), "[MRUList]\nFile0=/a\nFile1=/b\n[Current]\nX=1\n");
  auto store = OpenRegistryStore(path, true);
  store->EraseSection("MRUList");
  // Written after the erase, so the section comes back with File0 alone and the old File1 is gone.
  store->WriteString("MRUList", "File0", "/c");
  store->Flush();
  // The new section stands after [Current] because the erased one lost its place, and the line
  // ends written by hand as \n come out as \r\n.
  EXPECT_EQ(ReadFileText(RegistryFileName(path)), "[Current]\r\nX=1\r\n[MRUList]\r\nFile0=/c\r\n");
}

TEST_F(RegistryStore, OlderMakerFolderIsReadOnlyWhileTheNewKeyIsMissing) {
  EXPECT_EQ(ChooseReadKeyPath(), WriteKeyPath());  // neither exists

  // Only the older key exists now, so it is the one chosen for reading.
  WriteText(RegistryFileName(OlderKeyPath()), "[Current]\nOption=3\n[MRUList]\nFile0=/x\n");
  EXPECT_EQ(ChooseReadKeyPath(), OlderKeyPath());
  EXPECT_EQ(ReadInteger(*OpenRegistryStore(ChooseReadKeyPath(), false), "Current", "Option", 0), 3);

  // At exit the settings go to the new key, which is read from then on.
  auto writer = OpenRegistryStore(WriteKeyPath(), true);
  WriteInteger(*writer, "Current", "Option", 4);
  writer->Flush();
  EXPECT_EQ(ChooseReadKeyPath(), WriteKeyPath());
  EXPECT_EQ(ReadInteger(*OpenRegistryStore(ChooseReadKeyPath(), false), "Current", "Option", 0), 4);
  // The older file is compared as raw text: its \n line ends show that it was not even rewritten.
  EXPECT_EQ(ReadFileText(RegistryFileName(OlderKeyPath())),
            "[Current]\nOption=3\n[MRUList]\nFile0=/x\n");
}

TEST_F(RegistryStore, FolderThatCannotBeCreatedRaisesWhenOpenedForWriting) {
  // A plain file stands where the maker's folder would go. Opening for writing fails right there,
  // without waiting for Flush; opening for reading only finds no key.
  WriteText(home_.Path() + "/Blocked", "a file, not a folder");
  EXPECT_THROW(OpenRegistryStore("Blocked/Product/Instance", true), ESettingsError);
  EXPECT_NO_THROW(OpenRegistryStore("Blocked/Product/Instance", false));
}

TEST(FileStore, AbsentFileReadsAsEmptyAndFlushWritesIt) {
  test::TTempDir dir;
  const std::string file = dir.File("TranslatorSettings.kvps");
  auto store = OpenFileStore(file);
  EXPECT_EQ(store->Location(), file);
  EXPECT_TRUE(store->Sections().empty());
  WriteBool(*store, "Current", "ShowSplashScreen", true);
  store->Flush();
  EXPECT_EQ(ReadFileText(file), "[Current]\r\nShowSplashScreen=1\r\n");

  auto again = OpenFileStore(file);
  EXPECT_TRUE(again->SectionExists("Current"));
  // The erase shows in the open store at once, before any Flush.
  again->EraseSection("Current");
  EXPECT_FALSE(again->SectionExists("Current"));
}

TEST(FileStore, AValueALineCannotHoldIsWrittenEmptyAndReported) {
  test::TTempDir dir;
  const std::string file = dir.File("set.kvps");
  auto store = OpenFileStore(file);
  store->WriteString("Current", "A", "1");
  store->WriteString("Current", "B", "two\r\nlines");
  store->WriteString("Current", "C", "3");
  // The refusal is listed as soon as the value is written, so a caller can report it before the
  // file is saved.
  EXPECT_EQ(store->RefusedValues(),
            std::vector<std::string>{"An INI line cannot hold the value of \"B\" in section "
                                     "\"Current\"; it is saved empty."});
  store->Flush();
  EXPECT_EQ(ReadFileText(file), "[Current]\r\nA=1\r\nB=\r\nC=3\r\n");
}

TEST(FileStore, UnwritableFileRaisesSettingsError) {
  test::TTempDir dir;
  // The store does not create the parent folder. Opening and writing still work, and the error
  // comes only with Flush.
  auto store = OpenFileStore(dir.File("missing-folder/set.kvps"));
  store->WriteString("Current", "A", "1");
  EXPECT_THROW(store->Flush(), ESettingsError);
}

}  // namespace
}  // namespace korvane
