/*
 * Checks the splitting of a parameter line into words by the quoting rules of a shell, with
 * nothing expanded or executed. A line with an unclosed quote gives no words at all, not a partial
 * list.
 */
#include "platform/linux/shell_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

using TWords = std::vector<std::string>;

TEST(ShellWords, SplitsAsAShellWithoutExpandingAnything) {
  struct TCase {
    std::string text;
    TWords words;
  };
  // Inside double quotes a backslash vanishes before a quote, a backslash, a dollar sign or a line
  // end, but \a keeps it. Outside quotes it vanishes before other characters too, so C:\dir\file
  // becomes C:dirfile.
  const TCase cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"a b  c", {"a", "b", "c"}},
      {"  lead and trail  ", {"lead", "and", "trail"}},
      {"tab\tand\nline", {"tab", "and", "line"}},
      {"\"two words\" one", {"two words", "one"}},
      {"'single $HOME \\n'", {"single $HOME \\n"}},
      {"\"double \\\"quoted\\\" \\\\ \\$x \\a\"", {"double \"quoted\" \\ $x \\a"}},
      {"mid\"dle part\"s", {"middle parts"}},
      {"\"\" ''", {"", ""}},
      {"esc\\ aped \\\"q\\'", {"esc aped", "\"q'"}},
      {"trailing\\", {"trailing\\"}},
      {"joined\\\nline", {"joinedline"}},
      {"a \\\n b", {"a", "b"}},
      {"\"in\\\nside\"", {"inside"}},
      {"$(touch x); rm -rf ~ | cat > y & `id` *",
       {"$(touch", "x);", "rm", "-rf", "~", "|", "cat", ">", "y", "&", "`id`", "*"}},
      {"C:\\dir\\file", {"C:dirfile"}},
  };
  for (const TCase& c : cases) {
    std::optional<TWords> words = SplitShellWords(c.text);
    ASSERT_TRUE(words.has_value()) << c.text;
    EXPECT_EQ(*words, c.words) << c.text;
  }
}

TEST(ShellWords, AQuoteLeftOpenIsRefused) {
  // In the fourth text the last quote is escaped and so closes nothing.
  for (const char* text : {"'open", "\"open", "a \"b\" \"c", "\"esc\\\"", "it's"})
    EXPECT_FALSE(SplitShellWords(text).has_value()) << text;
}

}  // namespace
}  // namespace korvane
