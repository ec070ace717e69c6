#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Helpers shared by the action text forms and the project file. Text is bytes; positions
// given to the readers count from 1, as the stored formats are described.
namespace korvane {

// Upper-case hex of `value` (two's complement when negative), zero-padded to `width`; with
// keep >= 1 only the last `keep` digits remain.
std::string HexField(int64_t value, int width, int keep);

// The whole text as a hex number (empty gives 0, any non-hex character -1).
int32_t ReadHex(std::string_view text);

// `count` characters from the 1-based `position` as a hex number; -1 when any is missing or
// not a hex digit.
int32_t ReadHexAt(std::string_view text, size_t position, size_t count);

// Four hex digits of length, then the text.
std::string WriteCounted(std::string_view text);

// Reads a length-prefixed string at the 1-based `position`; returns it with the number of
// characters used (length + 4). Raises EReadError("Wrong string format").
std::pair<std::string, size_t> ReadCounted(std::string_view text, size_t position);

// Bytes as upper-case hex pairs separated by blanks; stops before an F7 that is not last.
std::string HexDump(const uint8_t* bytes, size_t count);
// Every byte as an upper-case hex pair, separated by blanks: what was actually sent, where
// HexDump shows only a message's first system exclusive part.
std::string HexBytes(const uint8_t* bytes, size_t count);

std::string Escape(std::string_view text);
std::string Unescape(std::string_view text);

bool StartsWith(std::string_view text, std::string_view prefix, bool ignoreCase);

// Byte-wise case-insensitive equality (ASCII letters).
bool SameText(std::string_view a, std::string_view b);

// Without blanks and control characters at both ends.
std::string_view Trim(std::string_view text);

bool IsAbsolutePath(std::string_view text);
std::string JoinPath(std::string_view directory, std::string_view name);
std::string TrimAndUnquote(std::string_view text);

bool IsHexDigit(char c);
int HexDigitValue(char c);

// The whole text as a decimal number; none when it is empty, out of range or holds anything
// else.
template <class T>
std::optional<T> ParseDecimal(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace korvane
