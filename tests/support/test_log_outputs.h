#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/line_buffer.h"
#include "engine/log_output.h"

namespace korvane::test {

// Keeps every line.
struct TRecordingLog : TLogOutput {
  void LogLine(std::string_view line) override { Lines.emplace_back(line); }
  std::vector<std::string> Lines;
};

// Keeps only the last line, in a fixed buffer: logging through it allocates nothing.
struct TLastLineLog : TLogOutput {
  void LogLine(std::string_view line) override {
    Last = {};
    Last.Append(line);
    ++Count;
  }
  TLineBuffer<600> Last;
  int Count = 0;
};

}  // namespace korvane::test
