/*
 * Checks the INI reader and writer, first on text in memory and then on files. Reading is lenient:
 * lines that hold no pair are dropped, names match without regard to case, and the first of
 * repeated keys counts. Writing is strict: a pair that would not read back the same raises
 * std::invalid_argument. The disk tests check that WriteToFile replaces the whole content, or
 * raises EFileError and leaves the old file as it was.
 */
#include "engine/ini_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/file_text.h"
#include "support/temp_dir.h"

namespace korvane {
namespace {

using TPairs = std::vector<std::pair<std::string, std::string>>;

TPairs PairsOf(const TIniSection& section) {
  TPairs pairs;
  for (size_t i = 0; i < section.Count(); ++i)
    pairs.emplace_back(section.Key(i), section.Value(i));
  return pairs;
}

TEST(IniFile, ReadsSectionsAndKeysInOrderWithValuesVerbatim) {
  // The text mixes CRLF and LF. Keys before the first header and lines without an equals sign are
  // dropped, while an empty value or an empty key is kept. A value runs from the first equals sign
  // to the line end, trailing tab included.
  const TIniFile ini = TIniFile::FromText(
      "ignored=before any section\n"
      "[First]\r\n"
      "b=2\r\n"
      "a= spaced = value \t\r\n"
      "no equals sign\n"
      "\n"
      "empty=\n"
      "=no key\n"
      "[Second]\n"
      "x=1");
  ASSERT_EQ(ini.SectionCount(), 2u);
  EXPECT_EQ(ini.Section(0).Name(), "First");
  EXPECT_EQ(PairsOf(ini.Section(0)),
            (TPairs{{"b", "2"}, {"a", " spaced = value \t"}, {"empty", ""}, {"", "no key"}}));
  EXPECT_EQ(PairsOf(ini.Section(1)), (TPairs{{"x", "1"}}));
}

TEST(IniFile, LookupIgnoresCaseAndTheFirstOfRepeatedKeysWins) {
  // The last header reopens the first section, so name=third comes after Name=first and loses,
  // while More is new there and is found.
  const TIniFile ini = TIniFile::FromText(
      "[Preset.0]\nName=first\nNAME=second\n[other]\nk=1\n[PRESET.0]\nname=third\nMore=yes\n");
  ASSERT_EQ(ini.SectionCount(), 2u) << "a section named again continues the first one";
  EXPECT_EQ(ini.ReadString("preset.0", "name"), "first");
  EXPECT_EQ(ini.ReadString("Preset.0", "more"), "yes");
  EXPECT_EQ(ini.ReadString("OTHER", "K"), "1");
  EXPECT_EQ(ini.ReadString("other", "missing"), std::nullopt);
  EXPECT_EQ(ini.ReadString("missing", "k"), std::nullopt);
  EXPECT_TRUE(ini.ValueExists("Other", "k"));
  EXPECT_EQ(ini.FindSection("nothing"), nullptr);
}

TEST(IniFile, SectionHeadersTakeTheWholeLineBetweenTheOuterBrackets) {
  // A line is a header when it both starts and ends with a bracket, and one bracket is removed
  // from each end: [a=b] is a section in spite of its equals sign, [open=1 is a key, and [] is a
  // section with an empty name.
  const TIniFile ini = TIniFile::FromText("[[always active]]\na=1\n[a=b]\n[open=1\n[]\nc=3\n");
  ASSERT_EQ(ini.SectionCount(), 3u);
  EXPECT_EQ(ini.Section(0).Name(), "[always active]");
  EXPECT_EQ(ini.Section(1).Name(), "a=b");
  EXPECT_EQ(PairsOf(ini.Section(1)), (TPairs{{"[open", "1"}}));
  EXPECT_EQ(ini.Section(2).Name(), "");
}

// Lines as people write them by hand, and as other INI readers read them.
TEST(IniFile, HandWrittenBlanksAndCommentsReadAsOtherReadersReadThem) {
  // Blanks around a key are dropped. The value loses its blanks in the cases that also have one
  // before the equals sign: "Active = 1" gives "1", but "Author= kept " gives " kept ". A
  // semicolon starts a comment only as the first nonblank character of a line.
  const struct {
    const char* text;
    const char* section;
    const char* key;
    const char* value;  // none: the key is not there
  } cases[] = {
      {"[Preset.0]\nActive = 1\n", "Preset.0", "Active", "1"},
      {"[Project]\n  Version\t=\t2 \n", "Project", "Version", "2"},
      {"[Project]\nVersion =2\n", "Project", "Version", "2"},
      {"[Project]\n  Author=x\n", "Project", "Author", "x"},
      {"[Project]\nAuthor= kept \n", "Project", "Author", " kept "},
      {"[Preset.0] \nName=A\n", "Preset.0", "Name", "A"},
      {"\t[Preset.0]\t\r\nName=A\r\n", "Preset.0", "Name", "A"},
      {"[A]\nk=1\n[Preset.0]  \nk=2\n", "A", "k", "1"},
      {"[A]\nk=1\n[Preset.0]  \nk=2\n", "Preset.0", "k", "2"},
      {"[A]\n; k=1\nk=2\n", "A", "k", "2"},
      {"[A]\n  ;k=1\n", "A", "k", nullptr},
      {"[A]\n;[B]\nk=1\n", "A", "k", "1"},
      {"; header\n[A]\nk=1\n", "A", "k", "1"},
      {"[A]\nk=1 ; not a comment\n", "A", "k", "1 ; not a comment"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TIniFile ini = TIniFile::FromText(c.text);
    const std::optional<std::string> value = ini.ReadString(c.section, c.key);
    if (c.value == nullptr) {
      EXPECT_EQ(value, std::nullopt);
    } else {
      EXPECT_EQ(value, std::string(c.value));
    }
  }
  EXPECT_EQ(TIniFile::FromText("[A]\n;[B]\nk=1\n").SectionCount(), 1u);
}

TEST(IniFile, SkipsAByteOrderMarkOfUtf8) {
  // Left in place, the three mark bytes would stand before the bracket, and the line would not
  // read as a header.
  const TIniFile ini = TIniFile::FromText("\xEF\xBB\xBF[Project]\nVersion=2\n");
  EXPECT_EQ(ini.ReadString("Project", "Version"), "2");
}

TEST(IniFile, WritesCrLfAndReadsItsOwnTextBack) {
  TIniFile ini;
  ini.WriteString("One", "a", "1");
  ini.WriteString("Two", "b", "x=y");
  // Both spellings reach the section written as One: C is added at its end, and A replaces the
  // value of a but keeps that key's place and first spelling.
  ini.WriteString("one", "C", "");
  ini.WriteString("ONE", "A", "changed");
  const std::string text = ini.ToText();
  EXPECT_EQ(text, "[One]\r\na=changed\r\nC=\r\n[Two]\r\nb=x=y\r\n");
  EXPECT_EQ(TIniFile::FromText(text).ToText(), text);
}

TEST(IniFile, DeletesKeysAndSections) {
  TIniFile ini = TIniFile::FromText("[A]\nk0=0\nk1=1\nk2=2\n[B]\nx=1\n[C]\ny=2\n");
  ini.DeleteKey("a", "K1");
  // Deleting what is not there, be it the key or the section, changes nothing and raises nothing.
  ini.DeleteKey("a", "missing");
  ini.DeleteKey("missing", "k0");
  EXPECT_EQ(PairsOf(*ini.FindSection("A")), (TPairs{{"k0", "0"}, {"k2", "2"}}));
  EXPECT_EQ(ini.ReadString("A", "k2"), "2") << "lookups after a deletion still find the rest";
  ini.EraseSection("b");
  EXPECT_EQ(ini.ToText(), "[A]\r\nk0=0\r\nk2=2\r\n[C]\r\ny=2\r\n");
  EXPECT_EQ(ini.ReadString("C", "y"), "2");
}

// Any pair that is written must read back as the same pair; the others are refused.
TEST(IniFile, RefusesPairsThatALineCannotHold) {
  // A refused pair would change on the way back: "[looks" with "like a header]" would form the
  // header line [looks=like a header], while "[bracket" with "value" lacks the closing bracket and
  // fits. A CR inside a value is kept because LF ends a line; one at its end is written as CR CR
  // LF, and reading takes off a single CR.
  const struct {
    std::string key;
    std::string value;
    bool fits;
  } cases[] = {
      {"plain", "value", true},
      {"cr", "inner\rcarriage return", true},
      {"trailing", "ends in cr\r", true},
      {"[bracket", "value", true},
      {"bracket", "value]", true},
      {"[bracket", "", true},
      {"", "empty key", true},
      {"blanks", " around the value\t ", true},
      {"blank", " ", true},
      {"semicolon", ";not a comment", true},
      {"x;y", "semicolon in the key", true},
      {"line", "break\nhere", false},
      {"crlf", "break\r\nhere", false},
      {"a=b", "key with equals", false},
      {"new\nline", "key with break", false},
      {"[looks", "like a header]", false},
      {"[looks", "like a header] \t", false},
      {" leading", "blank before the key", false},
      {"trailing\t", "blank after the key", false},
      {";comment", "key read as a comment", false},
  };
  for (const auto& c : cases) {
    TIniFile ini;
    if (!c.fits) {
      EXPECT_THROW(ini.WriteString("S", c.key, c.value), std::invalid_argument) << c.key;
      continue;
    }
    ini.WriteString("S", c.key, c.value);
    const TIniFile read = TIniFile::FromText(ini.ToText());
    EXPECT_EQ(read.ReadString("S", c.key), c.value) << c.key;
  }
  TIniFile ini;
  EXPECT_THROW(ini.AddSection("two\nlines"), std::invalid_argument);
  ini.WriteString("S", "plain", "old");
  // The pair is checked before anything is changed, so the old value survives the refusal.
  EXPECT_THROW(ini.WriteString("S", "plain", "new\nvalue"), std::invalid_argument);
  EXPECT_EQ(ini.ReadString("S", "plain"), "old");
}

class IniFileOnDisk : public ::testing::Test {
 protected:
  std::vector<std::string> FolderContent() const {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(dir.Path()))
      names.push_back(item.path().filename().string());
    // Sorted because directory_iterator promises no order.
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TTempDir dir;
};

TEST_F(IniFileOnDisk, ReplacesTheWholeOldContentAndLeavesNoTemporaryFile) {
  const std::string file = dir.File("a.ini");
  // The old text is much longer than the new, so anything left of it would show at the end.
  test::WriteFileText(file, "[Old]\nlong=" + std::string(1000, 'x') + "\n");
  TIniFile ini;
  ini.WriteString("New", "k", "v");
  ini.WriteToFile(file);
  EXPECT_EQ(test::ReadFileText(file), "[New]\r\nk=v\r\n");
  EXPECT_EQ(TIniFile::FromFile(file).ReadString("new", "K"), "v");
  EXPECT_EQ(FolderContent(), std::vector<std::string>{"a.ini"});
}

TEST_F(IniFileOnDisk, KeepsPermissionsAndSymbolicLinks) {
  const std::string target = dir.File("target.ini");
  const std::string link = dir.File("link.ini");
  test::WriteFileText(target, "[Old]\n");
  std::filesystem::permissions(target, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
  std::filesystem::create_symlink(target, link);
  TIniFile ini;
  ini.WriteString("New", "k", "v");
  // Writing through the link must change the file it points to; replacing the link itself would
  // leave the target with its old text.
  ini.WriteToFile(link);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(test::ReadFileText(target), "[New]\r\nk=v\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(IniFileOnDisk, FailuresRaiseAndKeepTheOldFile) {
  TIniFile ini;
  ini.WriteString("New", "k", "v");
  EXPECT_THROW(ini.WriteToFile(dir.File("missing/a.ini")), EFileError);
  EXPECT_THROW(ini.WriteToFile(dir.Path().string()), EFileError);
  EXPECT_THROW(TIniFile::FromFile(dir.File("missing.ini")), EFileError);
  EXPECT_THROW(TIniFile::FromFile(dir.Path().string()), EFileError);

  // A disk that fills up during the write, made by a file size limit.
  const std::string file = dir.File("kept.ini");
  test::WriteFileText(file, "[Old]\n");
  ini.WriteString("New", "long", std::string(4096, 'x'));
  struct rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  struct rlimit small = limit;
  // Only the soft limit is lowered, because a process may raise it again up to the hard limit. The
  // value's 4096 characters do not fit into 1024 bytes.
  small.rlim_cur = 1024;
  // SIGXFSZ ends the process by default; when it is ignored, the write fails with an error
  // instead, which has to come out as EFileError.
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(ini.WriteToFile(file), EFileError);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  // The size limit and the signal handler hold for the whole process, so both are put back before
  // the checks and writes that follow.
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(test::ReadFileText(file), "[Old]\n");
  EXPECT_EQ(FolderContent(), std::vector<std::string>{"kept.ini"});

  // A name of 250 characters leaves 5 of the 255 bytes that common Linux file systems allow, so a
  // temporary name made by adding more than that to it would be refused.
  const std::string longName = dir.File(std::string(250, 'k'));
  ini.WriteToFile(longName);
  EXPECT_TRUE(TIniFile::FromFile(longName).ValueExists("New", "long"));
}

}  // namespace
}  // namespace korvane
