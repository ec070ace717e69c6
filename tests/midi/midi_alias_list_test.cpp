/*
 * Checks the text form of alias lists and the operations on the lists themselves. The text is
 * "MIDA", four hex digits of count, then for each name four hex digits of length and its
 * characters. Reading starts at a 1-based position, resolves names through the process-wide
 * manager and returns how many characters it consumed; writing filters by type. The fixture
 * empties that manager before each test, but within a test an alias created by one read is found
 * again by the next.
 */
#include <string>
#include <vector>

#include "alias_fixture.h"
#include "base/errors.h"

namespace korvane {
namespace {

using test::AliasTest;

std::vector<std::string> Names(const TMidiAliasList& list) {
  std::vector<std::string> names;
  for (const TMidiAlias* alias : list.Items())
    names.push_back(alias->Name);
  return names;
}

// Numbers outside 0 to 3, negative ones included, give an empty name.
TEST(PortTypeName, NamesEveryType) {
  EXPECT_EQ(PortTypeName(0), "None");
  EXPECT_EQ(PortTypeName(1), "MIDI IN");
  EXPECT_EQ(PortTypeName(2), "MIDI OUT");
  EXPECT_EQ(PortTypeName(3), "Serial Port");
  EXPECT_EQ(PortTypeName(4), "");
  EXPECT_EQ(PortTypeName(-1), "");
}

TEST(IsValidAliasName, RefusesEmptyAndQuotes) {
  EXPECT_TRUE(IsValidAliasName("Keys 1"));
  EXPECT_FALSE(IsValidAliasName(""));
  EXPECT_FALSE(IsValidAliasName("say \"hi\""));
}

using ReadAliasListTest = AliasTest;

TEST_F(ReadAliasListTest, ReadsNamesAndCountsCharacters) {
  TMidiAliasList list;
  // 22 is 8 for the header with its count, 4 + 2 for "In" and 4 + 4 for "Keys".
  EXPECT_EQ(ReadAliasList(list, "MIDA00020002In0004Keys", 1, kAliasMidiIn), 22u);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"In", "Keys"}));
  for (const TMidiAlias* alias : list.Items()) {
    EXPECT_EQ(alias->AliasType, kAliasMidiIn);
    EXPECT_EQ(alias->Device, "");
    // Neither name was known, so the read created both aliases, which have no device and are not
    // resolved to a port.
    EXPECT_EQ(alias->PortIndex, -1);
  }

  // Position 3 skips "xy". The result counts from there and stops before "rest", and the two
  // aliases of the previous read are gone.
  EXPECT_EQ(ReadAliasList(list, "xyMIDA0000rest", 3, kAliasMidiIn), 8u);
  EXPECT_TRUE(list.Empty());

  // Hex digits of count and length may be lower case.
  EXPECT_EQ(ReadAliasList(list, "MIDA0001000aTen chars!", 1, kAliasMidiOut), 22u);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Ten chars!"}));
}

TEST_F(ReadAliasListTest, OtherTextReadsAsEmptyAndConsumesNothing) {
  TMidiAlias* stale = Make("Stale", "", kAliasMidiIn);
  for (std::string_view text : {"", "MID", "mida0000", "XIDA0000", "MIDA0000"}) {
    TMidiAliasList list;
    // Filled beforehand, to show that refused text still empties the list.
    list.Add(stale);
    // "MIDA0000" is a valid empty list from position 1, so it is read from 2, where the text
    // begins with "IDA".
    const size_t position = text == "MIDA0000" ? 2 : 1;
    EXPECT_EQ(ReadAliasList(list, text, position, kAliasMidiIn), 0u) << text;
    EXPECT_TRUE(list.Empty()) << text;
  }
  TMidiAliasList list;
  // Positions before the first character or past the end count as "no list here" and raise
  // nothing.
  EXPECT_EQ(ReadAliasList(list, "MIDA0000", 0, kAliasMidiIn), 0u);
  EXPECT_EQ(ReadAliasList(list, "MIDA0000", 99, kAliasMidiIn), 0u);
}

// Once "MIDA" has matched, damage is an error and no longer "not a list". In
// "MIDA00020003Dmg0009ab" the first name is read whole, then a length of 9 meets only two
// characters: the read raises, and "Dmg" stays in the list.
TEST_F(ReadAliasListTest, DamagedTextRaisesAndKeepsNamesReadBefore) {
  struct TCase {
    std::string_view text;
    std::vector<std::string> kept;
  };
  const TCase cases[] = {
      {"MIDA", {}},                            // no count
      {"MIDA00", {}},                          // short count
      {"MIDA00G1", {}},                        // count not hex
      {"MIDA0001", {}},                        // name missing
      {"MIDA000100", {}},                      // length cut short
      {"MIDA0001zz01x", {}},                   // length not hex
      {"MIDA00010005abc", {}},                 // name cut short
      {"MIDA00020003Dmg0009ab", {"Dmg"}},      // second name cut short
      {"MIDA00030003Dmg0001x", {"Dmg", "x"}},  // count promises more names
  };
  for (const TCase& c : cases) {
    TMidiAliasList list;
    try {
      ReadAliasList(list, c.text, 1, kAliasMidiOut);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const EReadError& e) {
      EXPECT_STREQ(e.what(), "Wrong string format") << c.text;
    }
    EXPECT_EQ(Names(list), c.kept) << c.text;
  }
}

TEST_F(ReadAliasListTest, ResolvesThroughTheManagerByTypeIgnoringCase) {
  TMidiAlias* in = Make("Pads", "Dev A", kAliasMidiIn);
  TMidiAlias* out = Make("Pads", "Dev B", kAliasMidiOut);
  const int countBefore = manager.AliasCount();

  TMidiAliasList list;
  ReadAliasList(list, "MIDA00010004pADS", 1, kAliasMidiOut);
  ASSERT_EQ(list.Count(), 1u);
  // Both aliases are called "Pads", so the type passed to the read decides between them.
  EXPECT_EQ(list.Get(0), out);
  ReadAliasList(list, "MIDA00010004Pads", 1, kAliasMidiIn);
  EXPECT_EQ(list.Get(0), in);
  EXPECT_EQ(manager.AliasCount(), countBefore);

  // No serial "Pads" exists yet, so this read adds one to the manager, without telling the
  // listeners.
  ReadAliasList(list, "MIDA00010004Pads", 1, kAliasSerial);
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(manager.AliasCount(), countBefore + 1) << "a missing name creates an alias";
  EXPECT_EQ(list.Get(0)->AliasType, kAliasSerial);
  EXPECT_EQ(notifications, 2) << "only the two AddAlias calls notify";
}

TEST_F(AliasTest, WriteAliasListKeepsOnlyTheGivenType) {
  TMidiAliasList list;
  list.Add(Make("In", "", kAliasMidiIn));
  list.Add(Make("Out", "", kAliasMidiOut));
  list.Add(Make("Keys", "", kAliasMidiIn));
  // The old text must be replaced, not appended to.
  std::string text = "previous";
  WriteAliasList(list, kAliasMidiIn, text);
  EXPECT_EQ(text, "MIDA00020002In0004Keys");
  WriteAliasList(TMidiAliasList(), kAliasMidiIn, text);
  EXPECT_EQ(text, "MIDA0000");

  // The list still holds the deleted alias, but its type is now kAliasNone, so the type filter
  // leaves it out.
  manager.DeleteAlias(manager.IndexOf(list.Get(0)));
  WriteAliasList(list, kAliasMidiIn, text);
  EXPECT_EQ(text, "MIDA00010004Keys");
}

TEST_F(AliasTest, WrittenListReadsBackToTheSameAliases) {
  TMidiAliasList list;
  list.Add(Make("A", "", kAliasMidiOut));
  // A length of 300 is 0x12C, which needs more than two of the four hex digits.
  list.Add(Make(std::string(300, 'z'), "", kAliasMidiOut));
  list.Add(Make("A", "", kAliasMidiOut));
  std::string text;
  WriteAliasList(list, kAliasMidiOut, text);
  TMidiAliasList back;
  EXPECT_EQ(ReadAliasList(back, "__" + text, 3, kAliasMidiOut), text.size());
  ASSERT_EQ(back.Count(), 3u);
  EXPECT_EQ(back.Get(0), list.Get(0));
  EXPECT_EQ(back.Get(1), list.Get(1));
  // The two aliases named "A" write the same characters, so the text cannot tell them apart.
  EXPECT_EQ(back.Get(2), list.Get(0)) << "equal names resolve to the first alias";
}

TEST_F(AliasTest, ListOperations) {
  TMidiAlias* a = Make("A", "", kAliasMidiOut);
  TMidiAlias* b = Make("B", "", kAliasMidiOut);
  TMidiAlias* c = Make("C", "", kAliasMidiOut);

  TMidiAliasList list;
  list.AddUnique(a);
  list.AddUnique(b);
  list.AddUnique(a);
  EXPECT_EQ(list.AliasNamesText(), "A, B");
  EXPECT_EQ(TMidiAliasList().AliasNamesText(), "");

  TMidiAliasList other;
  other.Add(b);
  other.Add(c);
  TMidiAliasList merged;
  merged.CopyFrom(&list);
  // The second argument of Merge decides about repeats: with true, the B already present is
  // skipped (A, B, C); with false, it is appended again (A, B, B, C).
  merged.Merge(other, true);
  EXPECT_EQ(merged.AliasNamesText(), "A, B, C");
  merged.CopyFrom(&list);
  merged.Merge(other, false);
  EXPECT_EQ(merged.AliasNamesText(), "A, B, B, C");
  // Merging into itself must take only the four items present at the start; a loop that followed
  // the growing list would not end.
  merged.Merge(merged, false);
  EXPECT_EQ(merged.AliasNamesText(), "A, B, B, C, A, B, B, C") << "merging a list into itself";
  // Nothing is new here, and repeats already in the list are not removed either, so the count
  // stays 8.
  merged.Merge(merged, true);
  EXPECT_EQ(merged.Count(), 8u);

  EXPECT_TRUE(merged.SameSet(TMidiAliasList(merged)));
  TMidiAliasList abc;
  abc.Add(c);
  abc.Add(b);
  abc.Add(a);
  EXPECT_TRUE(merged.SameSet(abc)) << "order and repeats do not matter";
  // Checked both ways round, because {A, B} lies within {A, B, C}: a test for a subset alone would
  // pass one of them.
  EXPECT_FALSE(list.SameSet(abc));
  EXPECT_FALSE(abc.SameSet(list));

  // Copying from itself must not clear the source first. A null source gives an empty list.
  merged.CopyFrom(&merged);
  EXPECT_EQ(merged.Count(), 8u);
  merged.CopyFrom(nullptr);
  EXPECT_TRUE(merged.Empty());
}

TEST_F(AliasTest, ContainsPortLooksAtTheResolvedIndex) {
  TMidiAlias* a = Make("A", "", kAliasMidiIn);
  TMidiAlias* b = Make("B", "", kAliasMidiIn);
  TMidiAliasList list;
  list.Add(a);
  list.Add(b);
  // Set after the alias was added: the list refers to the alias and sees its current port.
  b->PortIndex = 3;
  EXPECT_TRUE(list.ContainsPort(3));
  EXPECT_FALSE(list.ContainsPort(0));
  EXPECT_FALSE(TMidiAliasList().ContainsPort(3));

  manager.DeleteAlias(manager.IndexOf(b));
  EXPECT_FALSE(list.ContainsPort(3)) << "a deleted alias resolves to no port";
}

}  // namespace
}  // namespace korvane
