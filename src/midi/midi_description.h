#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Readable descriptions of MIDI message texts: hex byte pairs as the user writes them, with
// two-letter variables allowed in place of data bytes. Display only, never on a real-time path.
namespace korvane {

struct TMessageDescription {
  std::string Text;
  size_t Consumed = 0;  // characters of the blank-free text; 0: no description
};

// The whole line, messages joined by " - ". Blanks in the text are ignored. Text from the
// first message that cannot be described onwards is appended as byte pairs, each followed by
// a blank. When nothing can be described the result is empty, or the text unchanged with
// fallbackToRaw.
std::string DescribeMidiText(std::string_view text, bool fallbackToRaw);

// The message at the 1-based position of a blank-free text.
TMessageDescription DescribeOneMessage(std::string_view data, size_t position);

}  // namespace korvane
