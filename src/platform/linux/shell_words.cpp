/*
 * Splits the text in one pass from left to right, building one word at a time. Quoted and plain
 * pieces that touch join into the same word, so a'b c'd gives "ab cd".
 */
#include "platform/linux/shell_words.h"

#include <utility>

namespace korvane {

namespace {

bool IsWordBreak(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool EscapableInDoubleQuotes(char c) {
  return c == '$' || c == '`' || c == '"' || c == '\\' || c == '\n';
}

}  // namespace

std::optional<std::vector<std::string>> SplitShellWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  // Tells an empty word from no word: the quotes in a "" b set it, so three words come out, the
  // second empty.
  bool inWord = false;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i++];
    if (IsWordBreak(c)) {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is emptied before the next word.
      word.clear();
      inWord = false;
      continue;
    }
    if (c == '\\') {
      if (i == text.size()) {
        word.push_back('\\');
        inWord = true;
      } else if (text[i] == '\n') {
        ++i;
      } else {
        word.push_back(text[i++]);
        inWord = true;
      }
      continue;
    }
    inWord = true;
    if (c == '\'') {
      const size_t close = text.find('\'', i);
      if (close == std::string_view::npos) return std::nullopt;
      word.append(text.substr(i, close - i));
      i = close + 1;
    } else if (c == '"') {
      for (;;) {
        if (i == text.size()) return std::nullopt;
        const char d = text[i++];
        if (d == '"') break;
        // Before other characters the backslash is ordinary text: "\d" keeps both characters.
        if (d == '\\' && i < text.size() && EscapableInDoubleQuotes(text[i])) {
          if (text[i] != '\n') word.push_back(text[i]);
          ++i;
        } else {
          word.push_back(d);
        }
      }
    } else {
      word.push_back(c);
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace korvane
