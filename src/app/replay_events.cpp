/*
 * Parses a text of timed MIDI messages, one event per line, into a list ordered by time. For each
 * line a view of the remaining text is passed through the helpers, which cut off what they read,
 * so time, device and bytes must be taken in that order. The first malformed line throws
 * EReadError with its number, and the caller gets no partial list.
 */
#include "app/replay_events.h"

#include <string_view>

#include "base/errors.h"
#include "base/text_helpers.h"

namespace korvane {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view NextWord(std::string_view& rest) {
  size_t start = 0;
  while (start < rest.size() && IsBlank(rest[start]))
    ++start;
  size_t end = start;
  while (end < rest.size() && !IsBlank(rest[end]))
    ++end;
  // The word is a view into the caller's line, valid only while that line is unchanged. An empty
  // word means the line is used up.
  std::string_view word = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return word;
}

[[noreturn]] void Fail(int lineNumber, const std::string& what) {
  throw EReadError("Line " + std::to_string(lineNumber) + ": " + what);
}

std::string ReadDevice(std::string_view& rest, int lineNumber) {
  size_t start = 0;
  while (start < rest.size() && IsBlank(rest[start]))
    ++start;
  rest.remove_prefix(start);
  if (rest.empty()) Fail(lineNumber, "device name missing");
  if (rest.front() != '"') return std::string(NextWord(rest));
  // The search starts at 1 to pass the opening quote. There is no escape, so the next quote ends
  // the name, which may contain blanks.
  const size_t close = rest.find('"', 1);
  if (close == std::string_view::npos) Fail(lineNumber, "closing quote missing");
  std::string name(rest.substr(1, close - 1));
  rest.remove_prefix(close + 1);
  if (name.empty()) Fail(lineNumber, "device name missing");
  if (!rest.empty() && !IsBlank(rest.front())) Fail(lineNumber, "blank expected after the name");
  return name;
}

}  // namespace

std::vector<TReplayEvent> ReadReplayEvents(std::istream& in) {
  std::vector<TReplayEvent> events;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    // Counted before blank and "#" lines are skipped, so the number in an error matches the text.
    ++lineNumber;
    std::string_view rest = Trim(line);
    if (rest.empty() || rest.front() == '#') continue;
    TReplayEvent event;
    const std::string_view time = NextWord(rest);
    const auto timeMs = ParseDecimal<decltype(event.TimeMs)>(time);
    if (!timeMs) {
      Fail(lineNumber, "time in milliseconds expected, found \"" + std::string(time) + "\"");
    }
    event.TimeMs = *timeMs;
    // Equal times are accepted, so several events may share one millisecond.
    if (!events.empty() && event.TimeMs < events.back().TimeMs) {
      Fail(lineNumber, "time goes backwards");
    }
    event.Device = ReadDevice(rest, lineNumber);
    for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
      if (word.size() != 2 || !IsHexDigit(word[0]) || !IsHexDigit(word[1])) {
        Fail(lineNumber, "two-digit hex byte expected, found \"" + std::string(word) + "\"");
      }
      event.Bytes.push_back(
          static_cast<uint8_t>(HexDigitValue(word[0]) * 16 + HexDigitValue(word[1])));
    }
    if (event.Bytes.empty()) Fail(lineNumber, "MIDI bytes missing");
    events.push_back(std::move(event));
  }
  return events;
}

}  // namespace korvane
