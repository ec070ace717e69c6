/*
 * Replaces the percent sections of a text with variable values. One pass copies the characters
 * outside a section and splits a section at blanks into an optional specifier and a variable name;
 * the closing percent then resolves the name, converts the value and appends it. Problems are
 * collected as lines and do not stop the pass.
 */
#include "actions/variable_text_format.h"

#include <cstdint>
#include <cstdio>
#include <utility>

namespace korvane {

namespace {

bool IsBlank(char c) {
  // Without the cast, bytes from 128 up would be negative where char is signed and count as
  // blanks.
  return static_cast<unsigned char>(c) <= ' ';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

class TErrorList {
 public:
  explicit TErrorList(std::vector<std::string>* lines) : lines_(lines) {}
  void Add(std::string line) {
    // Without a list the line is dropped, so callers need no check of their own.
    if (lines_ != nullptr) lines_->push_back(std::move(line));
  }

 private:
  std::vector<std::string>* lines_;
};

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string Hex(int32_t value, bool upper) {
  // Room for eight digits and the terminator: -1 becomes ffffffff.
  char digits[9];
  std::snprintf(digits, sizeof digits, upper ? "%X" : "%x", static_cast<uint32_t>(value));
  return digits;
}

// Pads `converted` by the width that the characters before the type give.
void ApplyWidth(std::string& converted, std::string_view specifier, TErrorList& errors) {
  // Leading zeros choose the fill character, the digits after them the width: 7 with "05d" becomes
  // 00007, with "5d" four blanks and 7.
  size_t zeros = 0;
  while (zeros < specifier.size() && specifier[zeros] == '0')
    ++zeros;
  size_t digits = 0;
  int64_t width = 0;
  while (zeros + digits < specifier.size() && IsDigit(specifier[zeros + digits])) {
    // Growth stops once the limit is passed, so a long run of digits cannot overflow; the highest
    // value reached is 10249.
    if (width <= kMaxFormatWidth) width = width * 10 + (specifier[zeros + digits] - '0');
    ++digits;
  }
  if (zeros > 0 && digits == 0) errors.Add("Warning: malformed format: length 0 is ignored.");
  // Zeros, width and one type letter must make up the whole specifier. "5zd" has three characters
  // but only 0 + 1 + 1 are accounted for, so the value stays unpadded.
  if (zeros + digits + 1 != specifier.size()) {
    errors.Add("Unknown extra format specifiers: " + std::string(specifier));
    return;
  }
  if (digits == 0) return;
  if (width > kMaxFormatWidth) {
    errors.Add("Format width too large: " + std::string(specifier) + " (at most " +
               std::to_string(kMaxFormatWidth) + ")");
    return;
  }
  if (converted.size() < static_cast<size_t>(width))
    converted.insert(0, static_cast<size_t>(width) - converted.size(), zeros > 0 ? '0' : ' ');
}

std::string Convert(int32_t value, std::string_view specifier, std::string_view name,
                    TErrorList& errors) {
  if (specifier.empty() || specifier == "d") return std::to_string(value);
  if (specifier == "c") {
    // Zero is refused too, which keeps null characters out of the result.
    if (value > 0 && value <= 255) return std::string(1, static_cast<char>(value));
    errors.Add("ANSI value out of range: " + std::string(name) + "=" + std::to_string(value) +
               ". Using ?.");
    return "?";
  }
  std::string converted;
  switch (specifier.back()) {
    case 'x':
      converted = Hex(value, false);
      break;
    case 'X':
      converted = Hex(value, true);
      break;
    case 'd':
      converted = std::to_string(value);
      break;
    default:
      errors.Add("Unknown format specifier: " + std::string(specifier));
      // An unknown type leaves the value out of the text altogether.
      return {};
  }
  if (specifier.size() > 1) ApplyWidth(converted, specifier, errors);
  return converted;
}

}  // namespace

std::string FormatVariableText(std::string_view text, const TLocals& locals,
                               const TGlobals& globals, std::vector<std::string>* errorLines) {
  TErrorList errors(errorLines);
  std::string result;
  bool pendingPercent = false;
  bool inSection = false;
  bool previousBlank = false;
  bool extraToken = false;
  std::string token;
  std::string specifier;
  std::string name;

  for (char c : text) {
    if (!inSection) {
      if (!pendingPercent) {
        if (c == '%') {
          pendingPercent = true;
        } else {
          result.push_back(c);
        }
      } else if (c == '%') {
        pendingPercent = false;
        result.push_back('%');
      } else {
        pendingPercent = false;
        inSection = true;
        // This character has already been taken from the text, so it must start the token here.
        token.assign(1, c);
        specifier.clear();
        name.clear();
        extraToken = false;
        previousBlank = false;
      }
      continue;
    }

    if (c != '%') {
      const bool blank = IsBlank(c);
      if (blank && !extraToken) {
        if (!previousBlank) {
          // A blank ends a word: the first becomes the specifier, the second the name. In "%05d
          // pp%" the blank stores "05d", while "pp" stays in the token until the closing percent.
          if (specifier.empty()) {
            specifier = token;
          } else if (name.empty()) {
            name = token;
          }
          token.clear();
        }
      } else if (!name.empty()) {
        extraToken = true;
      } else {
        token.push_back(c);
      }
      previousBlank = blank;
      continue;
    }

    if (extraToken) {
      errors.Add("syntax error: " + Quoted(token));
    } else {
      name = token;
    }
    const TOperandRead operand = ReadOperand(name, 1);
    // A name that is not a variable is still converted, as 0.
    int32_t value = 0;
    if (operand.Used > 0) {
      value = Resolve(operand.Operand, locals, globals);
    } else {
      errors.Add("not a variable: " + Quoted(name));
    }
    result += Convert(value, specifier, name, errors);
    inSection = false;
  }

  // An open section is not copied: "a%pp" yields "a" and this line.
  if (pendingPercent || inSection)
    errors.Add("unterminated % section. Specify %% for a single percent character.");
  return result;
}

}  // namespace korvane
