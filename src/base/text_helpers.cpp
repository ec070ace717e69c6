/*
 * Converts between bytes, numbers and their text forms, and handles paths and trimming. The hex
 * readers build on one digit lookup that reports a bad character as -1, which the counted-string
 * reader turns into an exception. Case is ignored for ASCII letters only, so results do not depend
 * on the locale.
 */
#include "base/text_helpers.h"

#include "base/errors.h"

namespace korvane {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsPathSeparator(char c) {
  return c == '/' || c == '\\';
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool IsHexDigit(char c) {
  return HexDigitValue(c) >= 0;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Only the low 32 bits are used, so at most eight digits arise. HexField(10, 4, 4) pads "A" to
// "000A"; HexField(-1, 2, 2) makes "FFFFFFFF" and keeps "FF".
std::string HexField(int64_t value, int width, int keep) {
  auto bits = static_cast<uint32_t>(value);
  char digits[8];
  int n = 0;
  // Digits come out lowest first and are reversed below; do-while gives zero its one digit.
  do {
    digits[n++] = kHexDigits[bits & 0xF];
    bits >>= 4;
  } while (bits != 0);
  std::string out;
  if (width > n) out.assign(static_cast<size_t>(width - n), '0');
  while (n > 0)
    out.push_back(digits[--n]);
  if (keep >= 1 && out.size() > static_cast<size_t>(keep)) out.erase(0, out.size() - keep);
  return out;
}

int32_t ReadHex(std::string_view text) {
  uint32_t value = 0;
  for (char c : text) {
    int digit = HexDigitValue(c);
    if (digit < 0) return -1;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(value);
}

int32_t ReadHexAt(std::string_view text, size_t position, size_t count) {
  if (position < 1 || position - 1 + count > text.size()) return -1;
  return ReadHex(text.substr(position - 1, count));
}

std::string WriteCounted(std::string_view text) {
  std::string out = HexField(static_cast<int64_t>(text.size()), 4, 4);
  out.append(text);
  return out;
}

// For "0003abc" at position 1 this returns "abc" and 7, so the next field starts at position 1 + 7
// = 8.
std::pair<std::string, size_t> ReadCounted(std::string_view text, size_t position) {
  if (position < 1 || position - 1 + 4 > text.size()) throw EReadError("Wrong string format");
  int32_t length = ReadHex(text.substr(position - 1, 4));
  // Four digits give at most 65535, so a negative result here can only mean a character that is
  // not hex.
  if (length < 0) throw EReadError("Wrong string format");
  size_t start = position - 1 + 4;
  // The first check ensures that start is not beyond the end, so this unsigned subtraction cannot
  // wrap.
  if (text.size() - start < static_cast<size_t>(length)) throw EReadError("Wrong string format");
  return {std::string(text.substr(start, static_cast<size_t>(length))),
          static_cast<size_t>(length) + 4};
}

std::string HexDump(const uint8_t* bytes, size_t count) {
  size_t shown = 0;
  // F0 01 F7 F0 is cut to "F0 01", without the F7, while F0 01 F7 alone is shown whole because its
  // F7 is last.
  while (shown < count && !(bytes[shown] == 0xF7 && shown + 1 < count))
    ++shown;
  return HexBytes(bytes, shown);
}

std::string HexBytes(const uint8_t* bytes, size_t count) {
  std::string out;
  out.reserve(count * 3);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out.push_back(' ');
    out.push_back(kHexDigits[bytes[i] >> 4]);
    out.push_back(kHexDigits[bytes[i] & 0xF]);
  }
  return out;
}

// Unescape must mirror this table, including character 8 written as "\a". Doubling the backslash
// keeps a literal "\n" in the text apart from an escaped line feed.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case 8:
        out += "\\a";
        break;
      case 9:
        out += "\\t";
        break;
      case 10:
        out += "\\n";
        break;
      case 13:
        out += "\\r";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    // A single backslash at the very end has nothing to escape and is dropped.
    if (++i == text.size()) break;
    switch (text[i]) {
      case 'a':
        out.push_back(8);
        break;
      case 'n':
        out.push_back(10);
        break;
      case 'r':
        out.push_back(13);
        break;
      case 't':
        out.push_back(9);
        break;
      // This also turns a doubled backslash into one; an unknown escape yields the character after
      // the backslash.
      default:
        out.push_back(text[i]);
    }
  }
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool StartsWith(std::string_view text, std::string_view prefix, bool ignoreCase) {
  if (text.size() < prefix.size()) return false;
  std::string_view head = text.substr(0, prefix.size());
  return ignoreCase ? SameText(head, prefix) : head == prefix;
}

bool IsAbsolutePath(std::string_view text) {
  size_t i = 0;
  // Leading quotes, blanks and control characters are skipped, so a quoted path is recognised too.
  while (i < text.size() && (text[i] == '"' || static_cast<unsigned char>(text[i]) < '!'))
    ++i;
  std::string_view rest = text.substr(i);
  if (!rest.empty() && rest[0] == '/') return true;
  // Windows forms, as projects made there store them: "C:\..." and "\\server\...".
  if (rest.size() < 3) return false;
  return rest[1] == ':' || (rest[0] == '\\' && rest[1] == '\\');
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  // An absolute name is returned untouched, without the directory and with its backslashes kept.
  if (IsAbsolutePath(name)) return std::string(name);
  // A relative name written on Windows uses "\" between folders.
  std::string relative(name);
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  std::string out(directory);
  // A separator is added only when neither side brings one: "a" and "b\c" give "a/b/c", as do "a/"
  // and "b\c".
  if (!(!relative.empty() && IsPathSeparator(relative[0])) &&
      !(!out.empty() && IsPathSeparator(out.back()))) {
    out.push_back('/');
  }
  out += relative;
  return out;
}

// The result is a view into the caller's text and lives no longer than it. The unsigned comparison
// keeps bytes from 0x80 up, such as UTF-8 parts.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
    text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
    text.remove_suffix(1);
  return text;
}

std::string TrimAndUnquote(std::string_view text) {
  std::string_view trimmed = Trim(text);
  // The size check keeps a lone quote from counting as both ends. One pair is removed, and blanks
  // inside it stay.
  if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"') {
    trimmed = trimmed.substr(1, trimmed.size() - 2);
  }
  return std::string(trimmed);
}

}  // namespace korvane
