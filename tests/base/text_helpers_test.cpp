/*
 * Checks the text helpers one by one with short inputs and their exact results: hex numbers,
 * counted strings, hex dumps, escaping, prefixes, paths and trimming. The cases lean towards the
 * edges, such as empty text, damaged input and values too long for their field.
 */
#include "base/text_helpers.h"

#include <gtest/gtest.h>

#include "base/errors.h"

namespace korvane {
namespace {

// The second argument is the least number of digits and the third the most, where 0 sets no limit.
// Cutting keeps the low digits, so 0x12345 becomes 2345.
TEST(HexField, PadsCutsAndWritesTwosComplement) {
  EXPECT_EQ(HexField(300, 4, 4), "012C");
  EXPECT_EQ(HexField(0x12345, 4, 4), "2345");
  EXPECT_EQ(HexField(0x12345, 4, 0), "12345");
  EXPECT_EQ(HexField(-1, 4, 0), "FFFFFFFF");
  EXPECT_EQ(HexField(-2, 4, 4), "FFFE");
  EXPECT_EQ(HexField(0, 2, 2), "00");
}

TEST(ReadHex, WholeTextOrMinusOne) {
  EXPECT_EQ(ReadHex(""), 0);
  EXPECT_EQ(ReadHex("1g"), -1);
  EXPECT_EQ(ReadHex("ff"), 255);
  EXPECT_EQ(ReadHex("7FFFFFFF"), 0x7FFFFFFF);
  // Positions count from 1: the three digits from position 3 are 0aF, while from position 4 only
  // two are left.
  EXPECT_EQ(ReadHexAt("xx0aF", 3, 3), 0x0AF);
  EXPECT_EQ(ReadHexAt("xx0aF", 4, 3), -1) << "runs past the end";
  EXPECT_EQ(ReadHexAt("xx0zF", 3, 3), -1);
}

TEST(CountedStrings, RoundTripAndDamage) {
  EXPECT_EQ(WriteCounted("abc"), "0003abc");
  EXPECT_EQ(WriteCounted(""), "0000");
  auto [text, used] = ReadCounted("0003abcXYZ", 1);
  EXPECT_EQ(text, "abc");
  // The length used includes the four digits of the count, 4 + 3 = 7, so adding it to the start
  // gives the position after the string.
  EXPECT_EQ(used, 7u);
  auto [inner, innerUsed] = ReadCounted("XX0002hi", 3);
  EXPECT_EQ(inner, "hi");
  EXPECT_EQ(innerUsed, 6u);
  // In order: a bad digit in the count, a count longer than the text, a count cut short, and no
  // text at all.
  for (const char* bad : {"00Zabc", "0009abc", "000", ""}) {
    // The inner handler checks the message and throws again, because EXPECT_THROW must still see
    // the exception.
    EXPECT_THROW(
        try { ReadCounted(bad, 1); } catch (const EReadError& e) {
          EXPECT_STREQ(e.what(), "Wrong string format");
          throw;
        },
        EReadError)
        << bad;
  }
}

TEST(HexDump, EndsBeforeAnInnerF7WhereHexBytesShowsAll) {
  const uint8_t whole[] = {0xF0, 0x7E, 0x7F, 0xF7};
  const uint8_t inner[] = {0xF0, 0x01, 0xF7, 0x02};
  EXPECT_EQ(HexDump(whole, 4), "F0 7E 7F F7");
  // F7 ends a system exclusive message, so the dump stops before one that is not the last byte and
  // leaves out the 02 after it.
  EXPECT_EQ(HexDump(inner, 4), "F0 01");
  EXPECT_EQ(HexDump(whole, 0), "");
  EXPECT_EQ(HexBytes(inner, 4), "F0 01 F7 02");
  EXPECT_EQ(HexBytes(whole, 0), "");
}

TEST(Escaping, RoundTripsControlCharacters) {
  EXPECT_EQ(Escape("a\r\nb"), "a\\r\\nb");
  // Backspace is written with the letter a, and the round trip below shows that it is read back as
  // backspace.
  EXPECT_EQ(Escape("\\\t\b"), "\\\\\\t\\a");
  // An unknown escape yields its letter, and a lone backslash at the end is dropped.
  EXPECT_EQ(Unescape("\\q"), "q");
  EXPECT_EQ(Unescape("end\\"), "end");
  std::string all = "x\\y\r\n\t\b z";
  EXPECT_EQ(Unescape(Escape(all)), all);
}

TEST(StartsWith, HonoursCaseSwitch) {
  EXPECT_TRUE(StartsWith("MID1904060", "MID1", false));
  EXPECT_FALSE(StartsWith("mid1904060", "MID1", false));
  EXPECT_TRUE(StartsWith("mid1904060", "MID1", true));
  // A text shorter than the prefix does not match, even though its letters agree.
  EXPECT_FALSE(StartsWith("MI", "MID1", true));
}

TEST(Paths, AbsoluteAndJoin) {
  EXPECT_TRUE(IsAbsolutePath("/usr/bin"));
  // A leading quote and blanks are skipped before the path is judged.
  EXPECT_TRUE(IsAbsolutePath("\" /usr/bin"));
  EXPECT_TRUE(IsAbsolutePath("C:\\x"));
  EXPECT_TRUE(IsAbsolutePath("\\\\server\\share"));
  // A drive letter alone is not enough; the separator after it makes the path absolute.
  EXPECT_FALSE(IsAbsolutePath("C:"));
  EXPECT_FALSE(IsAbsolutePath("docs/a.txt"));
  EXPECT_EQ(JoinPath("/home/u", "a.txt"), "/home/u/a.txt");
  EXPECT_EQ(JoinPath("/home/u/", "a.txt"), "/home/u/a.txt");
  EXPECT_EQ(JoinPath("/home/u", "/etc/x"), "/etc/x");
  EXPECT_EQ(JoinPath("/home/u", "sub\\a.txt"), "/home/u/sub/a.txt");
  // An empty folder still gets its separator, so the result lies in the root folder.
  EXPECT_EQ(JoinPath("", "a.txt"), "/a.txt");
}

TEST(TrimAndUnquote, StripsBlanksControlsAndOneQuotePair) {
  EXPECT_EQ(TrimAndUnquote("  \t\"a b\"\r\n"), "a b");
  // Only the outer pair of quotes goes, and a single quote character, as in the next case, is no
  // pair.
  EXPECT_EQ(TrimAndUnquote("\"\"x\"\""), "\"x\"");
  EXPECT_EQ(TrimAndUnquote("\""), "\"");
  EXPECT_EQ(TrimAndUnquote("plain"), "plain");
}

}  // namespace
}  // namespace korvane
