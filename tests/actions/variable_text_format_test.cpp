/*
 * Checks the formatter that replaces sections between percent signs with variable values or
 * literal numbers. Format runs it with fixed variables and returns the text together with the
 * reported errors. The tables cover valid sections and faulty ones, where a text is still
 * produced, and the last tests cover the limits of character values and widths.
 */
#include "actions/variable_text_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct TFormatted {
  std::string Text;
  std::vector<std::string> Errors;
};

// "pp" holds `pp`, "qq" 2, "ga" -1.
TFormatted Format(std::string_view text, int32_t pp = 107) {
  TLocals locals{};
  // Slots 1 and 2 are read as pp and qq, and global 0 as ga.
  locals[1] = pp;
  locals[2] = 2;
  TGlobals globals;
  globals.Set(0, -1);
  TFormatted out;
  out.Text = FormatVariableText(text, locals, globals, &out.Errors);
  return out;
}

TEST(VariableTextFormat, ConvertsByTheSpecifier) {
  struct TCase {
    std::string text;
    std::string result;
  };
  // A section without a space is just a value, and ppz shows that characters after the two-letter
  // name are ignored. Two percent signs give one only where a section would open: in %pp%%qq% the
  // first of the pair closes pp and the second opens qq, giving 1072.
  const TCase cases[] = {
      {"%pp%", "107"},
      {"%d pp%", "107"},
      {"%4d pp%", " 107"},
      {"%05d pp%", "00107"},
      {"%06X pp%", "00006B"},
      {"%3x pp%", " 6b"},
      {"%c pp%", "k"},
      {"%2d pp%", "107"},
      {"%x ga%", "ffffffff"},
      {"%X ga%", "FFFFFFFF"},
      {"%010X ga%", "00FFFFFFFF"},
      {"%d ga%", "-1"},
      {"%0000004d pp%", "0107"},
      {"%d\tpp%", "107"},
      {"%ppz%", "107"},
      {"%42%", "42"},
      {"%$10%", "16"},
      {"%0x1F%", "31"},
      {"%-3%", "-3"},
      {"note %pp% vel %x qq%!", "note 107 vel 2!"},
      {"%pp%%qq%", "1072"},
      {"%%", "%"},
      {"50%%", "50%"},
      {"100%% of %pp%", "100% of 107"},
      {"plain text", "plain text"},
      {"", ""},
  };
  for (const TCase& c : cases) {
    const TFormatted out = Format(c.text);
    EXPECT_EQ(out.Text, c.result) << c.text;
    EXPECT_THAT(out.Errors, IsEmpty()) << c.text;
  }
}

TEST(VariableTextFormat, ReportsEachProblemAndStillGivesAText) {
  struct TCase {
    std::string text;
    int32_t pp;
    std::string result;
    std::vector<std::string> errors;
  };
  const std::string unterminated =
      "unterminated % section. Specify %% for a single percent character.";
  // An unknown variable counts as 0, so with %c it is reported twice, the second time as out of
  // range. Unknown extras drop the width but keep the value, while an unknown specifier leaves
  // nothing. Zeros go in front of the sign, so -5 at width 5 becomes 000-5.
  const TCase cases[] = {
      {"50%", 107, "50", {unterminated}},
      {"%pp", 107, "", {unterminated}},
      {"a %d pp", 107, "a ", {unterminated}},
      {"%d pp qq%", 107, "107", {"syntax error: \"\""}},
      {"%d pp %", 107, "0", {"not a variable: \"\""}},
      {"% pp%", 107, "0", {"not a variable: \" pp\""}},
      {"%PP%", 107, "0", {"not a variable: \"PP\""}},
      {"%c pp%", 0, "?", {"ANSI value out of range: pp=0. Using ?."}},
      {"%c pp%", 300, "?", {"ANSI value out of range: pp=300. Using ?."}},
      {"%c PP%", 107, "?", {"not a variable: \"PP\"", "ANSI value out of range: PP=0. Using ?."}},
      {"%05d pp%", -5, "000-5", {}},
      {"%4.2d pp%", 107, "107", {"Unknown extra format specifiers: 4.2d"}},
      {"%05xd pp%", 107, "107", {"Unknown extra format specifiers: 05xd"}},
      {"%0d pp%", 107, "107", {"Warning: malformed format: length 0 is ignored."}},
      {"%00x pp%", 107, "6b", {"Warning: malformed format: length 0 is ignored."}},
      {"%q pp%", 107, "", {"Unknown format specifier: q"}},
      {"%1c pp%", 107, "", {"Unknown format specifier: 1c"}},
      {"[%q pp%][%PP%]", 107, "[][0]", {"Unknown format specifier: q", "not a variable: \"PP\""}},
  };
  for (const TCase& c : cases) {
    const TFormatted out = Format(c.text, c.pp);
    EXPECT_EQ(out.Text, c.result) << c.text;
    EXPECT_EQ(out.Errors, c.errors) << c.text;
  }
  std::vector<std::string>* none = nullptr;
  // Errors may be null. The faulty section is dropped, and pp from slot 1 still gives 9.
  EXPECT_EQ(FormatVariableText("%q pp%%pp%", TLocals{0, 9}, TGlobals(), none), "9");
}

TEST(VariableTextFormat, AValueOfTheCharacterRangeGivesThatByte) {
  EXPECT_EQ(Format("%c pp%", 1).Text, "\x01");
  EXPECT_EQ(Format("%c pp%", 255).Text, "\xFF");
}

TEST(VariableTextFormat, PadsUpToTheWidthLimitAndNoFurther) {
  const std::string limit = std::to_string(kMaxFormatWidth);
  const TFormatted padded = Format("%0" + limit + "d pp%");
  // The value 107 takes three places of the width, and the rest is zeros.
  EXPECT_EQ(padded.Text, std::string(kMaxFormatWidth - 3, '0') + "107");
  EXPECT_THAT(padded.Errors, IsEmpty());

  // The second width has too many digits for a 64-bit number, and 4294967297 would wrap to 1 in 32
  // bits; both must be reported rather than cut down to a small width.
  const std::string tooWide[] = {std::to_string(kMaxFormatWidth + 1) + "d",
                                 "099999999999999999999999999999x", "4294967297X"};
  for (const std::string& specifier : tooWide) {
    SCOPED_TRACE(specifier);
    const TFormatted out = Format("%" + specifier + " pp%");
    // At most the three characters of 107 may come out, so no padding was applied.
    EXPECT_LE(out.Text.size(), 3u);
    EXPECT_THAT(out.Errors,
                ElementsAre("Format width too large: " + specifier + " (at most " + limit + ")"));
  }
}

}  // namespace
}  // namespace korvane
