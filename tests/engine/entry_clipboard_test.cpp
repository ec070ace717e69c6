/*
 * Checks copying entries to clipboard text and pasting them back. CopyEntries produces two texts
 * from the same selection: machine text with four Key=Value lines per entry, which
 * ReadEntryClipboard turns back into entries, and readable text, which is compared as output and
 * not read again. Reading damaged data gives the entries that could be read along with the errors,
 * so a caller has to look at both parts of the result.
 */
#include "engine/entry_clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/readable_entry_text.h"
#include "engine/rule_parser.h"
#include "engine/trans_list.h"
#include "model_test_support.h"

namespace korvane {
namespace {

using Strings = std::vector<std::string>;

// Holds a preset of three entries that differ in their active, stop and thru options, so a mix-up
// between them shows in the copied text.
class EntryClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RegisterModelTestActions();
    Add("first", "Trak", "Actv01Stop00OutO00");
    Add("second", "MID190407F", "Actv00Stop01OutO01");
    Add("third", "Trak", "Actv01Stop01OutO00");
  }

  void Add(const std::string& name, std::string_view incoming, std::string_view options) {
    TEntryRef entry = TEntryRef::Make(incoming, nullptr, options, "None");
    entry->Name = name;
    preset.Add(entry);
  }

  static Strings Names(const TPastedEntries& pasted) {
    Strings names;
    for (const TEntryRef& entry : pasted.Entries)
      names.push_back(entry->Name);
    return names;
  }

  TTransList preset;
};

TEST_F(EntryClipboard, CopyWritesFourLinesPerEntryInListOrder) {
  // The selection is out of order, and 7 is past the end of the three entries; the result holds
  // entries 0 and 2 in list order and passes over 7.
  const TEntryClipboard copied = CopyEntries(preset, {2, 0, 7});
  EXPECT_EQ(copied.MachineText,
            "Name=first\r\nIncoming=Trak\r\nOutgoing=None\r\nOptions=Actv01Stop00OutO00\r\n"
            "Name=third\r\nIncoming=Trak\r\nOutgoing=None\r\nOptions=Actv01Stop01OutO00\r\n");
  // The headings keep the places in the list, 0 and 2, instead of numbering the copied entries,
  // and the blank line stands between entries, not after the last.
  EXPECT_EQ(copied.ReadableText,
            "Translator 0: first\r\nOptions: stop=false\r\nIncoming: tracked\r\n"
            "Outgoing: (none)\r\n\r\n"
            "Translator 2: third\r\nOptions: stop=true\r\nIncoming: tracked\r\n"
            "Outgoing: (none)\r\n");
}

TEST_F(EntryClipboard, ReadableOptionsOfAnInactiveStoppingThruEntry) {
  const std::string text = CopyEntries(preset, {1}).ReadableText;
  EXPECT_NE(text.find("Translator 1: second\r\nOptions: disabled, stop=true, thru\r\n"),
            std::string::npos)
      << text;
}

TEST_F(EntryClipboard, ReadableTextListsTheRulesUnderTheirName) {
  TEntryRef entry = TEntryRef::Make("Trak", nullptr, "", "None");
  entry->Name = "scaled";
  // No outgoing action at all: "(none)" all the same.
  entry->Outgoing.reset();
  entry->Rules = std::make_unique<TTransStepMath>();
  for (const char* line : {"pp=pp*2", "if pp>127 then pp=127"}) {
    TTransStepMathEntry rule;
    ASSERT_TRUE(ParseRule(line, rule));
    entry->Rules->Add(rule);
  }
  // A line already in the list shows that the text is appended, with a blank line put before the
  // heading.
  Strings lines{"earlier"};
  AppendReadableEntry(lines, EntryHeading(3, 4, entry->Name), *entry);
  EXPECT_EQ(lines, (Strings{"earlier", "", "Translator 3.4: scaled", "Options: stop=false",
                            "Incoming: tracked", "Rules: ", "  pp=pp*2", "  if pp>127 then pp=127",
                            "Outgoing: (none)"}));
}

TEST_F(EntryClipboard, PastingTheCopiedBytesGivesTheSameEntries) {
  const TPastedEntries pasted = ReadEntryClipboard(CopyEntries(preset, {0, 1, 2}).MachineText);
  EXPECT_TRUE(pasted.Errors.empty());
  // Stops here on a wrong count, since the loop below indexes Entries by position.
  ASSERT_EQ(Names(pasted), (Strings{"first", "second", "third"}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pasted.Entries[i]->GetIncomingText(), preset.Get(i)->GetIncomingText());
    EXPECT_EQ(pasted.Entries[i]->GetOptionsText(), preset.Get(i)->GetOptionsText());
  }
}

TEST_F(EntryClipboard, DamagedDataKeepsWhatCanBeRead) {
  const std::string a = "Name=a\r\nIncoming=Trak\r\nOutgoing=None\r\nOptions=Actv01\r\n";
  // Ends its lines with LF alone and puts Outgoing before Incoming, so the keys of a group need
  // not come in the order CopyEntries writes.
  const std::string b = "Name=b\nOutgoing=None\nIncoming=Trak\nOptions=Actv00\n";
  struct TCase {
    std::string data;
    Strings names;
    bool reported;
  };
  const TCase cases[] = {
      {"", {}, false},
      {a + b, {"a", "b"}, false},
      // Reading stops at a zero byte.
      {a + std::string(1, '\0') + b, {"a"}, false},
      // A group without all four keys is passed over.
      {"Name=x\r\nIncoming=Trak\r\nOutgoing=None\r\nOption=Actv01\r\n" + b, {"b"}, false},
      // A stray line does not lose the groups after it.
      {"stray\r\n" + a + "\r\n" + b, {"a", "b"}, false},
      // An unfinished group at the end is reported; the entries before it stay.
      {a + "Name=c\r\nIncoming=Trak\r\n", {"a"}, true},
      {"Name=c", {}, true},
      // Lines ended by CR alone, and no line break at the very end.
      {"Name=d\rIncoming=Trak\rOutgoing=None\rOptions=Actv01", {"d"}, false},
      // An action that cannot be read is kept as unrecognised and reported.
      {"Name=e\r\nIncoming=Fail\r\nOutgoing=None\r\nOptions=Actv01\r\n", {"e"}, true},
      // Blank lines hold nothing to report.
      {"\r\n\r\n\r\n\r\n\r\n", {}, false},
  };
  for (const TCase& c : cases) {
    const TPastedEntries pasted = ReadEntryClipboard(c.data);
    // PrintToString escapes control characters, which keeps a zero byte or a lone CR visible in
    // the failure message.
    EXPECT_EQ(Names(pasted), c.names) << testing::PrintToString(c.data);
    EXPECT_EQ(!pasted.Errors.empty(), c.reported) << testing::PrintToString(c.data);
  }
}

}  // namespace
}  // namespace korvane
